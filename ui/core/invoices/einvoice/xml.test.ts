import { expect, it } from 'vitest';
import { element, escapeXml, optionalText, textElement, xmlDocument } from './xml';

it.each([
  [`Tom & Jerry <"Ltd"> 'x'`, 'Tom &amp; Jerry &lt;&quot;Ltd&quot;&gt; &apos;x&apos;'],
  ['line\r\nbreak\ttab', 'line&#13;\nbreak\ttab'],
  ['bell\u0007 form\u000C feed', 'bell form feed'],
  ['half \uD83D pair, whole 😀', 'half  pair, whole 😀'],
])('escapes %j', (typed, written) => {
  expect(escapeXml(typed)).toBe(written);
});

it('writes elements, texts and attributes escaped, and leaves out empty optional ones', () => {
  const root = element('a', [textElement('b', 'x < y', { unit: '"h"' }), optionalText('c', ''), undefined, false, element('d', [])], { 'xmlns:a': 'urn:a&b' });
  expect(xmlDocument(root)).toBe(
    '<?xml version="1.0" encoding="UTF-8"?>\n<a xmlns:a="urn:a&amp;b">\n  <b unit="&quot;h&quot;">x &lt; y</b>\n  <d/>\n</a>\n',
  );
});
