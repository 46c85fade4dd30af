// The demonstration mode: in a plain browser, `?demo` in the page's address keeps the
// document and the activity log in the page's session storage, which is gone when the
// page closes, and an empty one starts as the sample library.

import { browserLogKey } from '../core/activity/log';
import { demoActivity, demoStore } from '../core/demo';
import { toStoredText } from '../core/document/stored-text';

/** The key of the demonstration document in session storage. */
export const demoKey = 'ombravel-demo';

export function isDemo(): boolean {
  return typeof window !== 'undefined' && new URLSearchParams(window.location.search).has('demo');
}

/** The page's session storage, holding the sample library and its activity unless it holds a document already. */
export function demoStorage(now: number = Date.now()): Storage {
  if (!sessionStorage.getItem(demoKey)) {
    const store = demoStore(now);
    sessionStorage.setItem(browserLogKey, JSON.stringify(demoActivity(store, now)));
    sessionStorage.setItem(demoKey, toStoredText(store));
  }
  return sessionStorage;
}
