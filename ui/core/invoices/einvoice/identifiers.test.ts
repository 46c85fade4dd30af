import { describe, expect, it } from 'vitest';
import { countryCode, ibanIn, isVatId, normaliseTaxId, parseElectronicAddress } from './identifiers';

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

describe('tax IDs', () => {
  it.each([
    ['de 123 456 789', 'DE123456789', true],
    ['ATU-1234.5678', 'ATU12345678', true],
    ['123/456/78901', '123/456/78901', false],
    ['', '', false],
  ])('%j is %j, a VAT ID: %s', (typed, normalised, vatId) => {
    expect(normaliseTaxId(typed)).toBe(normalised);
    expect(isVatId(normalised)).toBe(vatId);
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
