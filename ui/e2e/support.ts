// Helpers for the browser tests of the main window in plain-browser mode, where the
// document lives in local storage.

import AxeBuilder from '@axe-core/playwright';
import { expect, type Page } from '@playwright/test';
import { defaultStore } from '../core/store';
import type { Store } from '../core/store-types';

type UiStateModule = typeof import('../views/ui-state.svelte');

export const storeKey = 'ombravel-store';
export const HOUR = 3_600_000;
export const MINUTE = 60_000;

/** The document of a user who has seen the welcome tour, so that it does not open over the test. */
export function onboarded(store: Store): Store {
  return { ...store, settings: { ...store.settings, didOnboard: true } };
}

/** Opens the main window over the document (a new one when none is given), the welcome tour seen. */
export async function openMain(page: Page, store: Store = defaultStore()): Promise<void> {
  await page.goto('/');
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [storeKey, JSON.stringify(onboarded(store))] as const);
  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible();
}

/** The document as stored. */
export function stored(page: Page): Promise<Store> {
  return page.evaluate((key) => JSON.parse(localStorage.getItem(key)!) as Store, storeKey);
}

/** Opens the entry dialog as the timesheet does, for the entry or (with null) a new one. */
export function openEntryDialog(page: Page, entryId: string | null): Promise<void> {
  return page.evaluate(async (entryId) => {
    const { ui } = (await import('/views/ui-state.svelte.ts' as string)) as UiStateModule;
    ui.openEntryDialog(entryId);
  }, entryId);
}

/** No accessibility violations in what the selector covers (the whole page without one). */
export async function expectAccessible(page: Page, selector?: string): Promise<void> {
  let builder = new AxeBuilder({ page });
  if (selector) builder = builder.include(selector);
  const { violations } = await builder.analyze();
  const found = violations.map(({ id, nodes }) => `${id}: ${nodes.map((node) => `${node.target.join(' ')} (${node.failureSummary})`).join(', ')}`);
  expect(found).toEqual([]);
}

/** Clients Acme Co (USD 120.00/h) and Globex (EUR 90.00/h), no projects; the welcome tour seen. */
export function clientsStore(): Store {
  const store = onboarded(defaultStore());
  store.clients = [
    { id: 'ACME', name: 'Acme Co', email: 'billing@acme.test', address: '', currencyCode: 'USD', hourlyRateCents: 12000, createdAt: 0 },
    { id: 'GLOBEX', name: 'Globex', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: 0 },
  ];
  return store;
}
