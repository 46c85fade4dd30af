import { describe, expect, it } from 'vitest';
import { defaultStore } from '../core/document/store';
import { makeTemplate } from '../core/invoices/templates';
import { templateSampleDocument } from './template-sample';

// 15 March 2026, 10:00 local time.
const now = new Date(2026, 2, 15, 10).getTime();

function sample(changes: { taxBasisPoints?: number; template?: Parameters<typeof makeTemplate>[2] } = {}) {
  const profile = { ...defaultStore().profile, invoicePrefix: 'INV', nextInvoiceNumber: 7, roundingMinutes: 6, defaultDueDays: 14, taxLabel: 'VAT' };
  profile.defaultTaxBasisPoints = changes.taxBasisPoints ?? 0;
  const template = makeTemplate('T', 'T', { notes: 'Thanks!', ...changes.template });
  return templateSampleDocument(profile, template, { now, currency: 'USD', locale: 'en-US' });
}

describe('the template sample invoice', () => {
  // 15,300 s is 4.25 hours, which rounds up to 4.30 at six minutes.
  it('bills two projects over three days, a hosting fee, for Acme Co, numbered as the next invoice', () => {
    const document = sample();
    expect(document.number).toBe('INV-2026-007');
    expect(document.issueDate).toBe('Mar 15, 2026');
    expect(document.dueDate).toBe('Mar 29, 2026');
    expect(document.period).toBe('Mar 1, 2026 – Mar 14, 2026');
    expect(document.billTo).toEqual({ name: 'Acme Co', address: '1 Market Street\nSan Francisco, CA', email: 'billing@acme.example', taxID: '' });
    expect(document.reference).toBe('PO-1042');
    expect(document.notes).toBe('Thanks!');
    expect(document.rows).toEqual([
      { kind: 'project', name: 'API Integration', hours: '4.30 h', rate: '$95.00/h', amount: '$408.50' },
      { kind: 'entry', date: 'Mar 3, 2026', notes: 'Webhooks', hours: '4.30 h' },
      { kind: 'project', name: 'Website Redesign', hours: '6.50 h', rate: '$95.00/h', amount: '$617.50' },
      { kind: 'entry', date: 'Mar 1, 2026', notes: 'Homepage layout', hours: '3.00 h' },
      { kind: 'entry', date: 'Mar 2, 2026', notes: 'Case study page', hours: '3.50 h' },
      { kind: 'item', name: 'Hosting (annual)', quantity: '1', price: '$120.00', amount: '$120.00' },
    ]);
    expect(document.total).toBe('$1,146.00');
    expect(document.taxLabel).toBeUndefined();
  });

  it('follows the template’s entry details and the profile’s tax rate', () => {
    const document = sample({ taxBasisPoints: 2000, template: { showsEntryDetails: false } });
    expect(document.rows.map((row) => row.kind)).toEqual(['project', 'project', 'item']);
    expect(document.taxLabel).toBe('VAT (20%)');
    expect(document.tax).toBe('$229.20');
    expect(document.total).toBe('$1,375.20');
  });
});
