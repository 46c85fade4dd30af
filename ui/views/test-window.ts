// For the views' tests in jsdom: a window started over a given document, kept in browser
// storage as in a plain browser, and modal dialogs, which jsdom lacks.

import { vi } from 'vitest';
import type { Store } from '../core/document/store-types';
import { toStoredText } from '../core/document/stored-text';
import { ui } from './state/ui.svelte';

export const storageKey = 'ombravel-store';

/** Starts the window's state on fresh modules over the document, for tests without views. */
export async function openWindow(store: Store) {
  localStorage.setItem(storageKey, toStoredText(store));
  vi.resetModules();
  const { ui } = await import('./state/ui.svelte');
  await ui.init();
  return ui;
}

/**
 * Makes the document the one this module's window shows and stores. Views share the
 * window with the test only on the same modules, hence no fresh start here.
 */
export async function showDocument(store: Store) {
  await ui.init();
  await ui.replace(store);
  return ui;
}

/** The document as last saved. */
export function stored(): Store {
  return JSON.parse(localStorage.getItem(storageKey)!) as Store;
}

/** Enough of the modal dialog for the views: showing it opens it. */
export function supportModalDialogs(): void {
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.open = true;
  };
}

/**
 * jsdom lacks IntersectionObserver, which long lists use to draw more rows as they
 * scroll near their end. This one never sees anything, as in a window never scrolled.
 */
export function supportIntersectionObserver(): void {
  globalThis.IntersectionObserver ??= class {
    readonly root = null;
    readonly rootMargin = '0px';
    readonly scrollMargin = '0px';
    readonly thresholds = [0];
    observe(): void {}
    unobserve(): void {}
    disconnect(): void {}
    takeRecords(): IntersectionObserverEntry[] {
      return [];
    }
  };
}
