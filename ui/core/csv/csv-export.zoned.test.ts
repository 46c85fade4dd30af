import { describe, expect, it } from 'vitest';
import { parseCsv } from './csv';
import { timesheetCsv } from './csv-export';
import { at, entry, workStore } from '../fixtures/work-store';
import type { Invoice } from '../document/store-types';

const header = ['Date', 'Start', 'End', 'Client', 'Project', 'Notes', 'Hours', 'Rate', 'Amount', 'Currency', 'Invoice'];

function billedOn(number: string, currencyCode: string): Invoice {
  return {
    id: 'inv', number, clientId: 'acme', issueDate: 0, dueDate: 0, periodStart: 0, periodEnd: 0, taxRateBasisPoints: 0,
    status: 'sent', roundingMinutes: 6, notes: '', showsEntryDetails: true, currencyCode, roundsToCurrencyUnit: true,
    roundsHalfCentsExactly: true, wasIssued: true, extraLines: [], discountKind: 'none', discountValue: 0, reference: '', templateID: '',
  };
}

describe('timesheetCsv', () => {
  const store = workStore();
  store.projects.push({ id: 'refund', clientId: 'beta', name: 'Refund', colorHex: '#4F7CFF', isArchived: false, rateOverrideCents: -150 });
  store.invoices.push(billedOn('INV-7', 'CHF'));
  store.entries.push(
    entry('logo', '2026-03-03T08:00:00', '2026-03-03T08:20:00', { notes: 'Sketches, "v2"' }),
    entry('web', '2026-03-02T09:05:07', '2026-03-02T10:35:07', { notes: '=HYPERLINK("x")' }),
    entry('web', '2026-03-04T23:30:00', '2026-03-05T00:15:00', { invoiceId: 'inv', billedRateCents: 12_050, notes: 'Late\nfix' }),
    entry('gone', '2026-03-05T10:00:00', '2026-03-05T11:00:00'),
    entry('refund', '2026-03-06T10:00:00', '2026-03-06T11:00:00'),
    entry('web', '2026-03-01T10:00:00'),
  );
  const text = timesheetCsv(store, store.entries);
  const [head, ...rows] = parseCsv(text);

  it('writes the header and one CR LF line per finished entry, by start', () => {
    expect(head).toEqual(header);
    expect(text.endsWith('\r\n')).toBe(true);
    expect(text.split('\r\n')).toHaveLength(7);
    expect(rows.map((row) => row[0])).toEqual(['2026-03-02', '2026-03-03', '2026-03-04', '2026-03-05', '2026-03-06']);
  });

  it('writes local times with their offset', () => {
    const [, start, end] = rows[0];
    expect(start).toMatch(/^2026-03-02T09:05:07(Z|[+-]\d{2}:\d{2})$/);
    expect(end).toMatch(/^2026-03-02T10:35:07(Z|[+-]\d{2}:\d{2})$/);
    expect([Date.parse(start), Date.parse(end)]).toEqual([at('2026-03-02T09:05:07'), at('2026-03-02T10:35:07')]);
  });

  it.each([
    [0, ['Acme', 'Website', "'=HYPERLINK(\"x\")", '1.50', '100.00', '150.00', 'USD', '']],
    [1, ['Beta', 'Logo', 'Sketches, "v2"', '0.33', '120.00', '40.00', 'EUR', '']],
    [2, ['Acme', 'Website', 'Late\nfix', '0.75', '120.50', '90.38', 'CHF', 'INV-7']],
    [3, ['', '', '', '1.00', '0.00', '0.00', '', '']],
    [4, ['Beta', 'Refund', '', '1.00', "'-1.50", "'-1.50", 'EUR', '']],
  ])('writes line %i with names, notes, hours, rate, amount, currency and invoice', (index, cells) => {
    expect(rows[index].slice(3)).toEqual(cells);
  });

  it('quotes and protects fields in the text itself', () => {
    expect(text).toContain(`,"'=HYPERLINK(""x"")",`);
    expect(text).toContain(',"Late\nfix",');
  });
});
