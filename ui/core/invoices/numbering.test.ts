import { describe, expect, it } from 'vitest';
import { at, workStore } from '../fixtures/work-store';
import { defaultStore } from '../document/store';
import type { Invoice, Profile, Store } from '../document/store-types';
import {
  allocateInvoiceNumber,
  applyYearlyReset,
  formatInvoiceNumber,
  invoiceFileStem,
  isNumberTaken,
  numberPreviewForYear,
  previewInvoiceNumber,
} from './numbering';

function profile(changes: Partial<Profile>): Profile {
  return { ...defaultStore().profile, ...changes };
}

function withNumbers(...numbers: string[]): Store {
  const store = workStore();
  store.invoices = numbers.map((number, index) => ({ id: `i${index}`, number }) as Invoice);
  return store;
}

describe('formatInvoiceNumber', () => {
  it.each([
    ['INV', 7, 'INV-2025-007'],
    ['INV--', 1, 'INV-2025-001'],
    ['  INV  ', 42, 'INV-2025-042'],
    [' - ', 14, '2025-014'],
    ['', 1234, '2025-1234'],
    ['A-B', 1, 'A-B-2025-001'],
  ])('prefix %j and counter %i give %s', (invoicePrefix, nextInvoiceNumber, expected) => {
    expect(formatInvoiceNumber(profile({ invoicePrefix, nextInvoiceNumber }), 2025)).toBe(expected);
  });
});

describe('applyYearlyReset', () => {
  it.each([
    // switch, recorded year, counter → counter after numbering in 2025
    [true, 2024, 57, 1],
    [true, 2025, 57, 57],
    [true, 0, 57, 57],
    [false, 2024, 57, 57],
  ])('switch %s, year %i, counter %i: the counter becomes %i and 2025 is recorded', (resetNumberingYearly, numberingYear, next, expected) => {
    const before = profile({ resetNumberingYearly, numberingYear, nextInvoiceNumber: next });
    const after = applyYearlyReset(before, 2025);
    expect([after.nextInvoiceNumber, after.numberingYear]).toEqual([expected, 2025]);
    expect(before.numberingYear).toBe(numberingYear);
  });

  it('previews the restarted number without skipping numbers in use', () => {
    expect(numberPreviewForYear(profile({ resetNumberingYearly: true, numberingYear: 2024, nextInvoiceNumber: 9 }), 2025)).toBe('INV-2025-001');
  });
});

describe('invoiceFileStem and isNumberTaken', () => {
  it.each([
    ['a/b\\c:d*e?f"g<h>i|j', 'a-b-c-d-e-f-g-h-i-j'],
    ['INV 7. . ', 'INV 7'],
    ['😀'.repeat(130), '😀'.repeat(120)],
    [`${'x'.repeat(119)}. y`, 'x'.repeat(119)],
  ])('%j is filed as %j', (number, stem) => {
    expect(invoiceFileStem(number)).toBe(stem);
  });

  it.each([
    ['inv-2025-001', true],
    ['INV-2025-001.', true],
    ['A/1', true],
    ['a:1', true],
    ['INV-2025-002', false],
  ])('%s is taken while INV-2025-001 and A-1 exist: %s', (number, taken) => {
    expect(isNumberTaken(withNumbers('INV-2025-001', 'A-1'), number)).toBe(taken);
  });

  it('ignores the invoice being renumbered', () => {
    const store = withNumbers('INV-2025-001');
    expect(isNumberTaken(store, 'inv-2025-001', store.invoices[0])).toBe(false);
  });
});

describe('allocateInvoiceNumber', () => {
  it('skips numbers in use in any letter case and leaves the store alone', () => {
    const store = withNumbers('inv-2025-007', 'INV-2025-008');
    store.profile.nextInvoiceNumber = 7;
    const { profile: after, number } = allocateInvoiceNumber(store, at('2025-06-01T12:00'));
    expect([number, after.nextInvoiceNumber, after.numberingYear]).toEqual(['INV-2025-009', 9, 2025]);
    expect([store.profile.nextInvoiceNumber, store.profile.numberingYear]).toEqual([7, 0]);
  });

  it('numbers by the local calendar year of the time', () => {
    const store = workStore();
    expect(previewInvoiceNumber(store, at('2026-01-01T00:30'))).toBe('INV-2026-001');
    expect(previewInvoiceNumber(store, at('2025-12-31T23:30'))).toBe('INV-2025-001');
  });
});
