// Helpers for the browser tests of the main window in plain-browser mode, where the
// document lives in local storage.

import AxeBuilder from '@axe-core/playwright';
import { expect, type Page } from '@playwright/test';
import { defaultStore } from '../core/document/store';
import type { Store } from '../core/document/store-types';
import type { FakeAnswers, FakeHost, FakeHostOptions } from '../platform/fake-host';

type UiStateModule = typeof import('../views/state/ui.svelte');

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

/** What a page's set-up gives the fake host: its answers, and its window and store. */
export interface FakeHostSetUp {
  answers: FakeAnswers;
  options?: FakeHostOptions;
}

declare global {
  interface Window {
    __fakeHostSetUp?: FakeHostSetUp;
    __fakeHost?: FakeHost;
  }
}

/** Installs the fake host with the page's set-up; a module before the interface's own runs first. */
const fakeHostModule = `<script type="module">
  import { installFakeHost } from '/platform/fake-host.ts';
  const { answers, options } = window.__fakeHostSetUp;
  window.__fakeHost = installFakeHost(answers, options);
</script>`;

/**
 * Opens the main window inside the fake host of the unit tests (platform/fake-host.ts),
 * with the answers that the page's init script sets as `window.__fakeHostSetUp` each time
 * it loads; the commands sent are then in `window.__fakeHost.calls`.
 */
export async function openInFakeHost(page: Page): Promise<void> {
  await page.route('/', async (route) => {
    const response = await route.fetch();
    const main = '<script type="module" src="/main.ts"></script>';
    await route.fulfill({ response, body: (await response.text()).replace(main, fakeHostModule + main) });
  });
  await page.goto('/');
  await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible();
}

/** The document as stored. */
export function stored(page: Page): Promise<Store> {
  return page.evaluate((key) => JSON.parse(localStorage.getItem(key)!) as Store, storeKey);
}

/** Opens the entry dialog as the timesheet does, for the entry or (with null) a new one. */
export function openEntryDialog(page: Page, entryId: string | null): Promise<void> {
  return page.evaluate(async (entryId) => {
    const { ui } = (await import('/views/state/ui.svelte.ts' as string)) as UiStateModule;
    ui.navigation.openEntryDialog(entryId);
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

/**
 * For locator.evaluate: the contrast ratios of the element's text and border against what lies
 * beneath it, and of its own background against its parent's.
 */
export function colourContrasts(element: Element): { text: number; border: number; surface: number } {
  const channels = (color: string) => color.match(/[\d.]+/g)!.map(Number);
  // The backgrounds from the node up, laid over each other down to an opaque one.
  const beneath = (node: Element | null) => {
    const layers: number[][] = [];
    for (; node; node = node.parentElement) {
      const [r, g, b, a = 1] = channels(getComputedStyle(node).backgroundColor);
      layers.push([r, g, b, a]);
      if (a === 1) break;
    }
    return layers.reduceRight((under, [r, g, b, a]) => [r, g, b].map((channel, at) => channel * a + under[at] * (1 - a)), [255, 255, 255]);
  };
  const luminance = (rgb: number[]) =>
    rgb
      .map((value) => value / 255)
      .map((value) => (value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4))
      .reduce((sum, value, at) => sum + value * [0.2126, 0.7152, 0.0722][at], 0);
  const ratio = (one: number[], other: number[]) => {
    const [high, low] = [luminance(one), luminance(other)].sort((a, b) => b - a);
    return (high + 0.05) / (low + 0.05);
  };
  const style = getComputedStyle(element);
  const background = beneath(element);
  return {
    text: ratio(channels(style.color).slice(0, 3), background),
    border: ratio(channels(style.borderTopColor).slice(0, 3), background),
    surface: ratio(background, beneath(element.parentElement)),
  };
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
