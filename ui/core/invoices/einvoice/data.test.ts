import { describe, expect, it } from 'vitest';
import { workStore } from '../../fixtures/work-store';
import { eInvoicingInUse, setBusinessDetail } from './data';

describe('business e-invoice details', () => {
  it('are asked for once some client receives e-invoices', () => {
    const store = workStore();
    expect(eInvoicingInUse(store)).toBe(false);
    store.clients[1].eInvoicing = true;
    expect(eInvoicingInUse(store)).toBe(true);
  });

  it.each<[Parameters<typeof setBusinessDetail>[1], string, string | undefined]>([
    ['country', ' de', 'DE'],
    ['country', '  ', undefined],
    ['city', 'Köln ', 'Köln '],
    ['phone', '', undefined],
  ])('typing %s %j stores %j', (field, typed, stored) => {
    const { profile } = workStore();
    Object.assign(profile, { country: 'FR', city: 'Paris', phone: '+33 1' });
    setBusinessDetail(profile, field, typed);
    expect(profile[field]).toBe(stored);
    expect(field in profile).toBe(stored !== undefined);
  });
});
