// Where activity comes from and where its log lives: the native host, or, in a plain
// browser, the page's own input events and one list in local storage.

import { appendSpans, browserLogKey, clipSpans, readSpans } from '../core/activity/log';
import { demoStorage, isDemo } from './demo-mode';
import { hasHost, invoke } from './host';
import type { ActivitySample, ActivitySpan, ActivitySupport } from '../core/host-commands';

export interface ActivityBackend {
  sample(): Promise<ActivitySample>;
  support(): Promise<ActivitySupport>;
  append(spans: ActivitySpan[]): Promise<void>;
  /** The spans overlapping the range, cut to it. */
  read(from: number, to: number): Promise<ActivitySpan[]>;
  clear(): Promise<void>;
}

export function hostActivity(): ActivityBackend {
  return {
    sample: () => invoke('activity_sample'),
    support: () => invoke('activity_support'),
    append: async (spans) => void (await invoke('activity_append', { spans })),
    read: (from, to) => invoke('activity_read', { from, to }),
    clear: async () => void (await invoke('activity_clear')),
  };
}

/** The inputs that count as the user being at the page. */
const INPUT_EVENTS = ['mousemove', 'keydown', 'mousedown', 'wheel'] as const;

function storedSpans(storage: Storage): ActivitySpan[] {
  try {
    return readSpans(JSON.parse(storage.getItem(browserLogKey) ?? '[]'));
  } catch {
    return [];
  }
}

/**
 * The page stands in for the desktop: idle time counts from the last input in the page
 * (or from when watching began), and the application in front is always "Browser".
 */
export function browserActivity(storage: Storage, page: Window, now: () => number): ActivityBackend {
  let lastInput = now();
  for (const type of INPUT_EVENTS) page.addEventListener(type, () => (lastInput = now()), { capture: true, passive: true });
  return {
    sample: async () => ({ idleMs: now() - lastInput, app: 'Browser' }),
    support: async () => ({ idle: true, app: true }),
    async append(spans) {
      const list = storedSpans(storage);
      appendSpans(list, spans);
      storage.setItem(browserLogKey, JSON.stringify(list));
    },
    read: async (from, to) => clipSpans(storedSpans(storage), from, to),
    clear: async () => storage.removeItem(browserLogKey),
  };
}

/** This window's activity: the host's inside the program, the page's in a plain browser (kept for the page alone in the demonstration). */
export function activityBackend(): ActivityBackend {
  if (hasHost()) return hostActivity();
  return browserActivity(isDemo() ? demoStorage() : localStorage, window, () => Date.now());
}
