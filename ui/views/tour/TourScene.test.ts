// @vitest-environment jsdom
// The tour's picture asks for frames only while something moves: it rests once the bars
// have risen, a flight has landed or the invoice has filled, and asks for none while the
// window is hidden. Frames are run by hand, on a display clock of 60 frames a second.
import { render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { flightMs } from './camera';
import { invoiceWholeAt } from './scene';
import TourScene from './TourScene.svelte';

const frameMs = 1000 / 60;
let pending = new Map<number, FrameRequestCallback>();
let nextId = 1;
let displayClock = 0;
let visibility: DocumentVisibilityState = 'visible';

beforeEach(() => {
  pending = new Map();
  displayClock = 0;
  visibility = 'visible';
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    pending.set(nextId, callback);
    return nextId++;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => pending.delete(id));
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  );
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  // jsdom draws nothing; the test watches the frames asked for, not what they paint.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** Runs the frames asked for, one display refresh after another, until none is asked for or `limitMs` has passed; the milliseconds run. */
function runFrames(limitMs = 60_000): number {
  const began = displayClock;
  while (pending.size > 0 && displayClock - began < limitMs) {
    displayClock += frameMs;
    const callbacks = [...pending.values()];
    pending.clear();
    for (const callback of callbacks) callback(displayClock);
  }
  return displayClock - began;
}

/** The picture on the tour's first page; the function it gives turns to another page. */
function showTour(reducedMotion = false) {
  const { rerender } = render(TourScene, { page: 0, reducedMotion, coveredAbove: 56, coveredBelow: 200 });
  return async (page: number) => {
    await rerender({ page });
    flushSync();
  };
}

it('rests once the bars have risen as it opens, and after each flight once it has landed', async () => {
  const turnTo = showTour();
  expect(pending.size).toBe(1);
  expect(runFrames()).toBeLessThan(2000);
  expect(pending.size).toBe(0);

  await turnTo(1);
  const flight = runFrames();
  expect(flight).toBeGreaterThanOrEqual(flightMs);
  expect(flight).toBeLessThan(flightMs + 300);
  expect(pending.size).toBe(0);
  // Time passing on a still page asks for nothing.
  displayClock += 60_000;
  expect(pending.size).toBe(0);
});

it("on the invoice's page it moves until the invoice has filled, then rests", async () => {
  const turnTo = showTour();
  runFrames();
  await turnTo(3);
  const moved = runFrames();
  expect(moved).toBeGreaterThanOrEqual(Math.max(flightMs, invoiceWholeAt));
  expect(moved).toBeLessThan(Math.max(flightMs, invoiceWholeAt) + 300);
  expect(pending.size).toBe(0);
});

it('asks for no frame while the window is hidden, and lands the flight once shown again', async () => {
  const turnTo = showTour();
  runFrames();
  await turnTo(2);
  const before = runFrames(1000);
  visibility = 'hidden';
  document.dispatchEvent(new Event('visibilitychange'));
  expect(pending.size).toBe(0);
  // A page change while hidden waits too.
  await turnTo(4);
  expect(pending.size).toBe(0);

  visibility = 'visible';
  document.dispatchEvent(new Event('visibilitychange'));
  expect(pending.size).toBe(1);
  // The new flight starts where the camera stood and takes its whole time, not cut short by the pause.
  expect(before + runFrames()).toBeGreaterThanOrEqual(1000 + flightMs);
  expect(pending.size).toBe(0);
});

it('with reduced motion draws one frame for each page and asks for none after', async () => {
  const turnTo = showTour(true);
  expect(runFrames()).toBeLessThan(2 * frameMs);
  await turnTo(3);
  expect(runFrames()).toBeLessThan(2 * frameMs);
  expect(pending.size).toBe(0);
});
