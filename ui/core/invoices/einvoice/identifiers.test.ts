import { describe, expect, it } from 'vitest';
import { bicIn, countryCode, ibanIn, parseElectronicAddress, readTaxId, vatIdOf } from './identifiers';

describe('ibanIn', () => {
  it.each([
    ['IBAN: DE89 3704 0044 0532 0130 00', { iban: 'DE89370400440532013000' }],
    ['iban de89370400440532013000, thanks', { iban: 'DE89370400440532013000' }],
    ['DE89 3704 0044 0532 0130 00 BIC COBADEFFXXX', { iban: 'DE89370400440532013000' }],
    ['Bank: GB29 NWBK 6016 1331 9268 19\nRef: invoice number', { iban: 'GB29NWBK60161331926819' }],
    ['first the typo DE89 3704 0044 0532 0130 01, then FR14 2004 1010 0505 0001 3M02 606', { iban: 'FR1420041010050500013M02606' }],
    ['DE89 3704 0044 0532 0130 01', { invalid: 'DE89 3704 0044 0532 0130 01' }],
    ['Pay by card, reference AB12', undefined],
    ['', undefined],
  ])('finds %j', (typed, expected) => {
    expect(ibanIn(typed)).toEqual(expected);
  });
});

describe('bicIn', () => {
  it.each([
    ['IBAN DE89 3704 0044 0532 0130 00, BIC COBADEFFXXX.', 'COBADEFFXXX'],
    ['BIC: COBADEFF', 'COBADEFF'],
    ['bic:DEUTDEFF500', 'DEUTDEFF500'],
    ['SWIFT code: NWBKGB2L\nSort code 60-16-13', 'NWBKGB2L'],
    ['BIC/SWIFT: BNPAFRPPXXX', 'BNPAFRPPXXX'],
    ['Swift-Code BNPAFRPP', 'BNPAFRPP'],
    // Not a BIC: unlabelled, in lower case, of another length, or of no country
    ['COBADEFFXXX', undefined],
    ['BIC: cobadeffxxx', undefined],
    ['SWIFT payments welcome', undefined],
    ['BIC COBADEFFXX', undefined],
    ['BIC COBADEFFXXXX', undefined],
    ['BIC COBAZZFFXXX', undefined],
    ['BIC COBA1EFFXXX', undefined],
    ['BIC to follow; SWIFT NWBKGB2L', 'NWBKGB2L'],
    ['', undefined],
  ])('finds in %j: %j', (typed, expected) => {
    expect(bicIn(typed)).toBe(expected);
  });
});

describe('readTaxId', () => {
  const vat = (id: string) => ({ kind: 'vat', id });
  const other = (id: string) => ({ kind: 'other', id });

  it.each([
    // A VAT identifier of each member state, in VIES's format, as people type them
    ['ATU-1234.5678', vat('ATU12345678')],
    ['BE 0123.456.789', vat('BE0123456789')],
    ['BE1234567890', vat('BE1234567890')],
    ['BG123456789', vat('BG123456789')],
    ['BG 1234567890', vat('BG1234567890')],
    ['CY12345678X', vat('CY12345678X')],
    ['CZ12345678', vat('CZ12345678')],
    ['CZ1234567890', vat('CZ1234567890')],
    ['de 123 456 789', vat('DE123456789')],
    ['DK 12 34 56 78', vat('DK12345678')],
    ['EE123456789', vat('EE123456789')],
    ['EL 123456789', vat('EL123456789')],
    ['ESX1234567X', vat('ESX1234567X')],
    ['ES12345678Z', vat('ES12345678Z')],
    ['FI12345678', vat('FI12345678')],
    ['FR 40 303 265 045', vat('FR40303265045')],
    ['FRXA123456789', vat('FRXA123456789')],
    ['HR12345678901', vat('HR12345678901')],
    ['HU12345678', vat('HU12345678')],
    ['IE1234567T', vat('IE1234567T')],
    ['IE1234567WA', vat('IE1234567WA')],
    ['IE1S12345A', vat('IE1S12345A')],
    ['IT 12345678901', vat('IT12345678901')],
    ['LT123456789', vat('LT123456789')],
    ['LT123456789012', vat('LT123456789012')],
    ['LU12345678', vat('LU12345678')],
    ['LV12345678901', vat('LV12345678901')],
    ['MT12345678', vat('MT12345678')],
    ['NL 1234.56.789.B01', vat('NL123456789B01')],
    ['PL 123-456-78-90', vat('PL1234567890')],
    ['PT123456789', vat('PT123456789')],
    ['RO12', vat('RO12')],
    ['RO1234567890', vat('RO1234567890')],
    ['SE123456789001', vat('SE123456789001')],
    ['SI12345678', vat('SI12345678')],
    ['SK1234567890', vat('SK1234567890')],
    ['XI 123 4567 89', vat('XI123456789')],
    ['XIGD123', vat('XIGD123')],
    // The words before it are left out
    ['VAT DE278654132', vat('DE278654132')],
    ['VAT: DE278654132', vat('DE278654132')],
    ['VAT No. DE 278 654 132', vat('DE278654132')],
    ['USt-IdNr. DE278654132', vat('DE278654132')],
    ['USt-IdNr.: DE 278.654.132', vat('DE278654132')],
    ['TVA FR40303265045', vat('FR40303265045')],
    ['N° TVA intracommunautaire : FR 40 303 265 045', vat('FR40303265045')],
    ['IVA IT12345678901', vat('IT12345678901')],
    ['P.IVA IT12345678901', vat('IT12345678901')],
    ['BTW NL123456789B01', vat('NL123456789B01')],
    ['  btw-nr:  nl123456789b01 ', vat('NL123456789B01')],
    // Anything else is another tax number, as typed but for its spacing; never a VA (Vatican) VAT ID
    ['EIN 93-1234567', other('EIN 93-1234567')],
    ['VAT 93-1234567', other('VAT 93-1234567')],
    ['VAT123456789', other('VAT123456789')],
    ['VA12345678901', other('VA12345678901')],
    ['123/456/78901', other('123/456/78901')],
    ['Steuernummer  123/456/78901', other('Steuernummer 123/456/78901')],
    ['HRB 12345', other('HRB 12345')],
    ['GB123456789', other('GB123456789')],
    ['CHE-123.456.789 MWST', other('CHE-123.456.789 MWST')],
    ['GR123456789', other('GR123456789')],
    ['US 12-3456789', other('US 12-3456789')],
    // A member state's prefix with a number of the wrong form
    ['DE12345678', other('DE12345678')],
    ['DE1234567890', other('DE1234567890')],
    ['ATU1234567', other('ATU1234567')],
    ['AT12345678', other('AT12345678')],
    ['NL123456789', other('NL123456789')],
    ['SE123456789012', other('SE123456789012')],
    ['RO0123', other('RO0123')],
    ['FRIO123456789', other('FRIO123456789')],
    ['BE2123456789', other('BE2123456789')],
    ['DE 123 456 789 0', other('DE 123 456 789 0')],
  ])('reads %j', (typed, expected) => {
    expect(readTaxId(typed)).toEqual(expected);
  });

  it.each(['', '   ', undefined])('reads %j as nothing', (typed) => {
    expect(readTaxId(typed)).toBeUndefined();
    expect(vatIdOf(typed)).toBeUndefined();
  });

  it('gives only a VAT identifier as one', () => {
    expect(vatIdOf('USt-IdNr. DE 278 654 132')).toBe('DE278654132');
    expect(vatIdOf('EIN 93-1234567')).toBeUndefined();
  });
});

describe('parseElectronicAddress', () => {
  it.each([
    ['  rechnung@studio.example ', { scheme: 'EM', id: 'rechnung@studio.example' }],
    ['0204:991-12345-67', { scheme: '0204', id: '991-12345-67' }],
    ['0088:4000001000005', { scheme: '0088', id: '4000001000005' }],
    ['991-12345-67', undefined],
    ['studio@', undefined],
    ['204:991', undefined],
  ])('reads %j', (typed, expected) => {
    expect(parseElectronicAddress(typed)).toEqual(expected);
  });
});

describe('countryCode', () => {
  it.each([
    [' de', 'DE'],
    ['XI', 'XI'],
    ['Germany', undefined],
    ['XX', undefined],
    ['ZZ', undefined],
    ['EU', undefined],
    ['', undefined],
  ])('reads %j as %j', (typed, expected) => {
    expect(countryCode(typed)).toBe(expected);
  });
});
