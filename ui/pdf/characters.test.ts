import { expect, it } from 'vitest';
import { documentTexts, uncoveredCharacters } from './characters';
import { sampleDocument } from './sample-document';

it('counts the fixed texts of the invoice’s language among its characters, and not those of its e-mail', () => {
  const beyondAscii = (language: 'en' | 'de' | 'es') => uncoveredCharacters(documentTexts(sampleDocument({ language })), (codePoint) => codePoint < 0x80);
  // "RECHNUNGSEMPFÄNGER" and "Fällig" are labels; the sample's own texts have neither letter.
  expect(beyondAscii('de')).toEqual(expect.arrayContaining(['Ä', 'ä']));
  expect(beyondAscii('en')).not.toContain('Ä');
  // "¡Muchas gracias!" ends the e-mail, never the PDF.
  expect(beyondAscii('es')).toEqual(expect.arrayContaining(['Ó', 'ó']));
  expect(beyondAscii('es')).not.toContain('¡');
});
