import { describe, expect, it, vi } from 'vitest';
import { UserError } from './errors';
import { at, entry, workStore } from './fixtures/work-store';
import type { Store } from './document/store-types';
import { discardAway } from './timer';
import {
  resumeFlow,
  shortcutFlow,
  startFlow,
  stopAtFlow,
  stopFlow,
  type AwayAnswer,
  type ShortcutContext,
} from './timer-flows';

const away = { start: at('2026-03-10T10:00'), end: at('2026-03-10T10:30') };

/** "web" runs since 09:00 with half an hour away from 10:00. */
function runningWithAway(): Store {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T09:00', undefined, { id: 'run' })];
  store.timer = { heartbeat: away.end, away: [away] };
  return store;
}

/** A window whose document, clock and away answer the test controls. */
function windowWith(store: Store, answer: AwayAnswer = 'keep') {
  const state = { store, now: at('2026-03-10T11:00'), asking: false };
  const context: ShortcutContext = {
    store: () => state.store,
    now: () => state.now,
    askAboutAway: vi.fn(async () => answer),
    isAsking: () => state.asking,
    showMain: vi.fn(),
  };
  return { state, context };
}

const spans = (store: Store) => store.entries.map((piece) => [piece.start, piece.end]);

describe('stopFlow', () => {
  it.each<[AwayAnswer, (number | undefined)[][]]>([
    ['keep', [[at('2026-03-10T09:00'), at('2026-03-10T11:00')]]],
    ['discard', [[at('2026-03-10T09:00'), away.start], [away.end, at('2026-03-10T11:00')]]],
  ])('with the answer %s leaves the entries %j', async (answer, entries) => {
    const { state, context } = windowWith(runningWithAway(), answer);
    await stopFlow(context);
    expect(context.askAboutAway).toHaveBeenCalledWith(30 * 60);
    expect(spans(state.store)).toEqual(entries);
    expect(state.store.timer).toBeUndefined();
  });

  it('does not ask without away time', async () => {
    const store = runningWithAway();
    store.timer = { away: [] };
    const { context } = windowWith(store);
    await stopFlow(context);
    expect(context.askAboutAway).not.toHaveBeenCalled();
  });

  it('acts on the document and the time of the moment the question is answered', async () => {
    const { state, context } = windowWith(runningWithAway());
    const reloaded = runningWithAway();
    context.askAboutAway = async () => {
      state.store = reloaded;
      state.now = at('2026-03-10T11:05');
      return 'discard';
    };
    await stopFlow(context);
    expect(spans(reloaded)).toEqual([[at('2026-03-10T09:00'), away.start], [away.end, at('2026-03-10T11:05')]]);
  });
});

describe('Discard then Stop', () => {
  it.each<[string, number, (context: ShortcutContext) => Promise<void>]>([
    ['through the question, half a second after the away time', away.end + 500, (context) => stopFlow(context)],
    ['through the question, by a clock five seconds behind the away time', away.end - 5000, (context) => stopFlow(context)],
    [
      'through the banner, by a clock five seconds behind the away time',
      away.end - 5000,
      async (context) => {
        discardAway(context.store(), context.now());
        await stopFlow(context);
      },
    ],
  ])('%s keeps no entry for the time after it', async (_, now, discardThenStop) => {
    const { state, context } = windowWith(runningWithAway(), 'discard');
    state.now = now;
    await discardThenStop(context);
    expect(spans(state.store)).toEqual([[at('2026-03-10T09:00'), away.start]]);
    expect(state.store.timer).toBeUndefined();
  });
});

describe('startFlow and resumeFlow', () => {
  it('settle the away time, switch projects at the same moment and beat the heartbeat', async () => {
    const { state, context } = windowWith(runningWithAway(), 'discard');
    const started = await startFlow(context, 'logo');
    const now = at('2026-03-10T11:00');
    expect(spans(state.store)).toEqual([[at('2026-03-10T09:00'), away.start], [away.end, now], [now, undefined]]);
    expect(started).toMatchObject({ projectId: 'logo', start: now });
    expect(state.store.timer).toEqual({ heartbeat: now, away: [] });
  });

  it('resume starts the entry’s project with its notes', async () => {
    const store = workStore();
    const done = entry('logo', '2026-03-09T09:00', '2026-03-09T10:00', { notes: 'Sketches' });
    store.entries = [done];
    const { state, context } = windowWith(store);
    const resumed = await resumeFlow(context, done);
    expect(resumed).toMatchObject({ projectId: 'logo', start: state.now, notes: 'Sketches' });
    expect(state.store.timer).toEqual({ heartbeat: state.now, away: [] });
  });
});

describe('stopAtFlow', () => {
  it.each([
    ['a past time', at('2026-03-10T10:00'), at('2026-03-10T10:00')],
    ['a time after now', at('2026-03-10T12:00'), at('2026-03-10T11:00')],
  ])('at %s ends the entry at %d without asking', (_, time, end) => {
    const { state, context } = windowWith(runningWithAway());
    stopAtFlow(context, time);
    expect(state.store.entries[0].end).toBe(end);
    expect(context.askAboutAway).not.toHaveBeenCalled();
  });
});

describe('shortcutFlow', () => {
  it('only brings the main window forward while the question is open', async () => {
    const { state, context } = windowWith(runningWithAway());
    state.asking = true;
    expect(await shortcutFlow(context)).toBe(false);
    expect(context.showMain).toHaveBeenCalled();
    expect(state.store).toEqual(runningWithAway());
  });

  it('shows the main window and stops a timer with away time', async () => {
    const { state, context } = windowWith(runningWithAway());
    expect(await shortcutFlow(context)).toBe(true);
    expect(context.showMain).toHaveBeenCalled();
    expect(state.store.entries[0].end).toBe(state.now);
  });

  it('resumes the last finished entry', async () => {
    const store = workStore();
    store.entries = [entry('web', '2026-03-09T09:00', '2026-03-09T10:00'), entry('logo', '2026-03-10T09:00', '2026-03-10T10:00')];
    const { state, context } = windowWith(store);
    expect(await shortcutFlow(context)).toBe(true);
    expect(state.store.entries[2]).toMatchObject({ projectId: 'logo', start: state.now });
    expect(context.showMain).not.toHaveBeenCalled();
  });

  it('without a finished entry of an open project explains itself', async () => {
    const store = workStore();
    store.entries = [entry('old', '2026-03-09T09:00', '2026-03-09T10:00')];
    const { context } = windowWith(store);
    await expect(shortcutFlow(context)).rejects.toThrow(UserError);
    await expect(shortcutFlow(context)).rejects.toThrow('Start a project once; the shortcut resumes your last entry.');
  });
});
