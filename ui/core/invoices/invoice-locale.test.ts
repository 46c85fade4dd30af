import { describe, expect, it } from 'vitest';
import { resolveLocale } from './invoice-locale';

describe('resolveLocale', () => {
  it.each([
    ['EUR', 'de-DE', 'de-DE-u-ca-gregory-nu-latn'],
    ['RUB', 'ru-RU', 'ru-RU-u-ca-gregory-nu-latn'],
    ['EUR', 'el-GR', 'el-GR-u-ca-gregory-nu-latn'],
    ['EUR', 'de-DE-u-nu-arab', 'de-DE-u-ca-gregory-nu-latn'],
    ['XYZ1', 'de-DE', 'de-DE-u-ca-gregory-nu-latn'],
    ['JPY', 'ja-JP', 'en-JP-u-ca-gregory-nu-latn'],
    ['EGP', 'ar-EG', 'en-EG-u-ca-gregory-nu-latn'],
    ['CNY', 'zh', 'en-CN-u-ca-gregory-nu-latn'],
    ['THB', 'th-TH-u-ca-buddhist', 'en-TH-u-ca-gregory-nu-latn'],
    ['EUR', 'not a locale!', 'en-US'],
  ])('%s for %s prints as %s', (currency, locale, printed) => {
    expect(resolveLocale(currency, locale)).toBe(printed);
  });
});
