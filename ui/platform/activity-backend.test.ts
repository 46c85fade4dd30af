// @vitest-environment jsdom
import fc from 'fast-check';
import { afterEach, expect, it } from 'vitest';
import { browserLogKey } from '../core/activity/log';
import { browserActivity } from './activity-backend';

afterEach(() => localStorage.clear());

it('in a browser, idle time counts from the last input in the page, in the application "Browser"', async () => {
  let now = 1000;
  const activity = browserActivity(localStorage, window, () => now);
  now = 5000;
  expect(await activity.sample()).toEqual({ idleMs: 4000, app: 'Browser' });
  for (const type of ['mousemove', 'keydown', 'mousedown', 'wheel']) {
    now += 1000;
    window.dispatchEvent(new Event(type));
    now += 250;
    expect((await activity.sample()).idleMs).toBe(250);
  }
  expect(await activity.support()).toEqual({ idle: true, app: true });
});

it('in a browser, the log is one list in local storage, joined, cut to the range on reading and cleared whole', async () => {
  const activity = browserActivity(localStorage, window, () => 0);
  await activity.append([{ start: 0, end: 1000, app: 'Figma' }]);
  await activity.append([
    { start: 1500, end: 3000, app: 'Figma' },
    { start: 3000, end: 4000 },
  ]);
  expect(JSON.parse(localStorage.getItem(browserLogKey)!)).toEqual([{ start: 0, end: 3000, app: 'Figma' }, { start: 3000, end: 4000 }]);
  expect(await activity.read(2000, 3500)).toEqual([{ start: 2000, end: 3000, app: 'Figma' }, { start: 3000, end: 3500 }]);
  await activity.clear();
  expect(localStorage.getItem(browserLogKey)).toBeNull();
});

it('in a browser, a damaged log reads as empty and starts afresh', async () => {
  localStorage.setItem(browserLogKey, '{not json');
  const activity = browserActivity(localStorage, window, () => 0);
  expect(await activity.read(0, 10)).toEqual([]);
  await activity.append([{ start: 0, end: 5 }]);
  expect(await activity.read(0, 10)).toEqual([{ start: 0, end: 5 }]);
});

it('in a browser, a log anything may have changed reads as its valid spans, never failing', async () => {
  localStorage.setItem(browserLogKey, '[null, 7, {"start": 1, "end": 4, "app": "Code"}, {"start": "1", "end": 2}, {"start": 2, "end": 3, "app": 5}, []]');
  const activity = browserActivity(localStorage, window, () => 0);
  expect(await activity.read(0, 10)).toEqual([{ start: 1, end: 4, app: 'Code' }]);
  await fc.assert(
    fc.asyncProperty(fc.oneof(fc.string(), fc.jsonValue().map((value) => JSON.stringify(value))), async (text) => {
      localStorage.setItem(browserLogKey, text);
      for (const span of await activity.read(-1e15, 1e15)) {
        expect(Number.isFinite(span.start) && Number.isFinite(span.end) && span.start < span.end).toBe(true);
      }
      await activity.append([{ start: 0, end: 5 }]);
    }),
    { numRuns: 200 },
  );
});
