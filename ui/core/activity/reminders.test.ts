import { describe, expect, it } from 'vitest';
import { startOfDay } from '../calendar';
import { at, entry, MINUTE, workStore } from '../fixtures/work-store';
import type { Entry } from '../document/store-types';
import {
  dismissNudge,
  END_OF_DAY_TITLE,
  endOfDayBody,
  endOfDayDue,
  nudgeDue,
  nudgeText,
  receiveNudge,
  refreshReminders,
  startFromNudge,
  trackedTodayMs,
  workingSince,
  type NudgeConditions,
  type Presence,
  type ReminderState,
} from './reminders';

/** Tuesday 10 March 2026 at "HH:MM[:SS]". */
const t = (time: string) => at(`2026-03-10T${time}`);

interface Setup {
  entries?: Entry[];
  presence?: Partial<Presence>;
  /** The project the activity of a range points to. */
  suggestion?: (from: number, to: number) => string | undefined;
  untrackedMinutes?: number;
  canNotify?: boolean;
}

/** The main window's reminders over a document, with everything they send and ask collected. */
function reminders({ entries = [], presence = {}, suggestion = () => undefined, untrackedMinutes = 0, canNotify = true }: Setup = {}) {
  const store = workStore();
  store.entries = entries;
  const state: ReminderState = { state: undefined, dismissedSince: undefined, published: undefined };
  const sees: Presence = { activeSince: undefined, isIdle: false, idleSince: undefined, ...presence };
  const sent: [string | null, boolean][] = [];
  const notified: [string, string][] = [];
  const untrackedAsked: [number, number][] = [];
  let saves = 0;
  const refresh = (now: number) =>
    refreshReminders({
      now,
      store: () => store,
      reminders: state,
      presence: sees,
      suggestion: async (from, to) => suggestion(from, to),
      untrackedMs: async (from, to) => {
        untrackedAsked.push([from, to]);
        return untrackedMinutes * MINUTE;
      },
      send: (text, badge) => sent.push([text, badge]),
      save: () => saves++,
      canNotify,
      notify: async (title, body) => void notified.push([title, body]),
    });
  return { store, state, presence: sees, sent, notified, untrackedAsked, saves: () => saves, refresh };
}

it.each([
  ['no activity, no beginning', undefined, t('08:00'), undefined],
  ['activity after the last entry', t('09:00'), t('08:00'), t('09:00')],
  ['the last entry ended after the activity began', t('09:00'), t('09:03'), t('09:03')],
  ['activity without any finished entry', t('09:00'), undefined, t('09:00')],
])('working since: %s', (_, activeSince, latestEnd, expected) => {
  expect(workingSince(activeSince, latestEnd)).toBe(expected);
});

describe('the nudge is due', () => {
  const due: NudgeConditions = {
    now: t('09:05'),
    timerRunning: false,
    idle: false,
    hasProjects: true,
    enabled: true,
    since: t('09:00'),
    dismissedSince: undefined,
  };
  it.each<[string, Partial<NudgeConditions>, boolean]>([
    ['after five minutes of work', {}, true],
    ['not a second earlier', { now: t('09:04:59') }, false],
    ['never while a timer runs', { timerRunning: true }, false],
    ['never while idle', { idle: true }, false],
    ['never without a project that is not archived', { hasProjects: false }, false],
    ['never when switched off', { enabled: false }, false],
    ['never without a beginning of work', { since: undefined }, false],
    ['never for a beginning the user dismissed', { dismissedSince: t('09:00') }, false],
    ['again for a new beginning', { dismissedSince: t('08:00') }, true],
  ])('%s', (_, change, expected) => {
    expect(nudgeDue({ ...due, ...change })).toBe(expected);
  });
});

describe('refreshing the nudge', () => {
  it('working from 09:00 with the last entry ending 08:00 raises it at 09:05, proposing what the work points to', async () => {
    const asked: [number, number][] = [];
    const { state, sent, refresh } = reminders({
      entries: [entry('web', '2026-03-10T07:00', '2026-03-10T08:00')],
      presence: { activeSince: t('09:00') },
      suggestion: (from, to) => (asked.push([from, to]), 'logo'),
    });
    await refresh(t('09:04:30'));
    expect(state.state).toEqual({ suggested: 'logo' });
    await refresh(t('09:05'));
    expect(state.state).toEqual({ since: t('09:00'), projectId: 'logo', suggested: 'logo' });
    expect(asked).toContainEqual([t('09:00'), t('09:05')]);
    expect(sent).toEqual([
      ['{"suggested":"logo"}', false],
      [`{"since":${t('09:00')},"projectId":"logo","suggested":"logo"}`, true],
    ]);
  });

  it('with the last entry ending 09:03 counts from 09:03', async () => {
    const { state, refresh } = reminders({
      entries: [entry('web', '2026-03-10T08:00', '2026-03-10T09:03')],
      presence: { activeSince: t('09:00') },
    });
    await refresh(t('09:07:59'));
    expect(state.state).toBeUndefined();
    await refresh(t('09:08'));
    expect(state.state).toEqual({ since: t('09:03') });
  });

  it.each<[string, Setup]>([
    ['a timer runs', { entries: [entry('web', '2026-03-10T09:01')] }],
    ['the user is idle', { presence: { isIdle: true, idleSince: t('09:20') } }],
  ])('is never raised while %s', async (_, setup) => {
    const { state, sent, refresh } = reminders({ ...setup, presence: { activeSince: t('09:00'), ...setup.presence } });
    await refresh(t('09:30'));
    expect(state.state).toBeUndefined();
    expect(sent).toEqual([]);
  });

  it('is never raised once every project is archived', async () => {
    const { store, state, refresh } = reminders({ presence: { activeSince: t('09:00') } });
    for (const project of store.projects) project.isArchived = true;
    await refresh(t('09:30'));
    expect(state.state).toBeUndefined();
  });

  it('is sent only when it changes, and keeps its proposal while the work goes on', async () => {
    let proposal = 'web';
    const { state, sent, refresh } = reminders({ presence: { activeSince: t('09:00') }, suggestion: (from) => (from === t('09:00') ? proposal : undefined) });
    await refresh(t('09:05'));
    proposal = 'logo';
    await refresh(t('09:05:30'));
    expect(state.state).toEqual({ since: t('09:00'), projectId: 'web' });
    expect(sent).toHaveLength(1);
  });

  it('dismissed at 09:06 stays down until a new stretch of work begins', async () => {
    const { state, presence, sent, refresh } = reminders({ presence: { activeSince: t('09:00') }, suggestion: () => 'web' });
    await refresh(t('09:05'));
    dismissNudge(state, (text, badge) => sent.push([text, badge]));
    expect(state.state).toEqual({ suggested: 'web' });
    expect(sent.at(-1)).toEqual(['{"suggested":"web"}', false]);
    await refresh(t('09:30'));
    expect(state.state).toEqual({ suggested: 'web' });

    presence.activeSince = t('10:00');
    await refresh(t('10:05'));
    expect(state.state).toEqual({ since: t('10:00'), projectId: 'web', suggested: 'web' });
  });
});

describe('a nudge from the other window', () => {
  const raised = { state: { since: t('09:00'), suggested: 'web' }, dismissedSince: undefined, published: nudgeText({ since: t('09:00'), suggested: 'web' }) };

  it('is ignored when it is the own echo', () => {
    const state: ReminderState = { ...raised, state: { ...raised.state } };
    receiveNudge(state, raised.published);
    expect(state).toEqual(raised);
  });

  it('without the beginning of work means it was dismissed or used there', () => {
    const state: ReminderState = { ...raised, state: { ...raised.state } };
    receiveNudge(state, '{"suggested":"web"}');
    expect(state.state).toEqual({ suggested: 'web' });
    expect(state.dismissedSince).toBe(t('09:00'));
  });
});

describe('starting from the nudge', () => {
  it.each<[string, Entry[], number]>([
    ['begins the entry when the work began', [entry('web', '2026-03-10T07:00', '2026-03-10T08:00')], t('09:00')],
    ['never inside the last finished entry', [entry('web', '2026-03-10T08:00', '2026-03-10T09:02')], t('09:02')],
  ])('%s', (_, entries, start) => {
    const store = workStore();
    store.entries = entries;
    const sent: [string | null, boolean][] = [];
    const state: ReminderState = { state: { since: t('09:00'), projectId: 'web', suggested: 'logo' }, dismissedSince: undefined, published: undefined };
    expect(startFromNudge(state, store, 'logo', t('09:07'), (text, badge) => sent.push([text, badge]))).toBe(true);
    expect(store.entries.at(-1)).toMatchObject({ projectId: 'logo', start });
    expect(store.entries.at(-1)!.end).toBeUndefined();
    expect(state).toEqual({ state: { suggested: 'logo' }, dismissedSince: t('09:00'), published: '{"suggested":"logo"}' });
    expect(sent).toEqual([['{"suggested":"logo"}', false]]);
  });

  it('does nothing once the nudge is down', () => {
    const store = workStore();
    const state: ReminderState = { state: { suggested: 'logo' }, dismissedSince: undefined, published: undefined };
    expect(startFromNudge(state, store, 'logo', t('09:07'), () => {})).toBe(false);
    expect(store.entries).toEqual([]);
  });
});

describe('the end of the day', () => {
  /** Days of the week of March 2026: Friday the 13th, Saturday the 14th, Sunday the 15th. */
  const friday = (time: string) => at(`2026-03-13T${time}`);
  it.each([
    ['Friday 18:00 with 45 minutes untracked', friday('18:00'), 45, undefined, 0, true],
    ['Friday 17:59', friday('17:59'), 45, undefined, 0, false],
    ['Saturday 18:00', at('2026-03-14T18:00'), 45, undefined, 0, false],
    ['Sunday 20:00', at('2026-03-15T20:00'), 45, undefined, 0, false],
    ['once a day', friday('18:30'), 45, friday('18:00'), 0, false],
    ['again the next day', friday('18:00'), 45, at('2026-03-12T18:00'), 0, true],
    ['not with 9 minutes untracked', friday('18:00'), 9, undefined, 0, false],
    ['with 10 minutes untracked', friday('18:00'), 10, undefined, 0, true],
    ['at 17:10 after 30 minutes idle', t('17:10'), 12, undefined, 30, true],
    ['not at 17:10 after 29 minutes idle', t('17:10'), 12, undefined, 29, false],
    ['not before 17:00 however long idle', t('16:59'), 12, undefined, 120, false],
  ])('%s', (_, now, untrackedMinutes, lastSent, idleMinutes, expected) => {
    expect(endOfDayDue(now, untrackedMinutes * MINUTE, lastSent, 1080, idleMinutes * MINUTE)).toBe(expected);
  });

  it('tracked today counts entries from midnight, a running one up to now, overlaps twice', () => {
    const store = workStore();
    store.entries = [
      entry('web', '2026-03-09T23:00', '2026-03-10T01:00'),
      entry('web', '2026-03-10T09:00', '2026-03-10T10:00'),
      entry('logo', '2026-03-10T09:30', '2026-03-10T10:00'),
      entry('web', '2026-03-10T17:00'),
    ];
    expect(trackedTodayMs(store, t('17:15')) / MINUTE).toBe(60 + 60 + 30 + 15);
  });

  it('on a Friday the notification comes with the first check after 18:00, once, with the day in it', async () => {
    const { store, notified, saves, refresh } = reminders({
      entries: [entry('web', '2026-03-13T09:00', '2026-03-13T12:30')],
      untrackedMinutes: 45,
    });
    await refresh(at('2026-03-13T17:59:30'));
    expect(notified).toEqual([]);
    await refresh(at('2026-03-13T18:00:10'));
    await refresh(at('2026-03-13T18:00:40'));
    expect(notified).toEqual([[END_OF_DAY_TITLE, 'Today: 3h 30m tracked · 45m untracked. Open Ombravel to add it.']]);
    expect(store.settings.endOfDayLastSent).toBe(at('2026-03-13T18:00:10'));
    expect(saves()).toBe(1);
  });

  it('at 17:10 after half an hour away, it comes early', async () => {
    const { notified, refresh } = reminders({ presence: { isIdle: true, idleSince: t('16:40') }, untrackedMinutes: 12 });
    await refresh(t('17:10'));
    expect(notified).toHaveLength(1);
  });

  it.each<[string, Setup, boolean, number, boolean]>([
    ['9 minutes untracked send nothing', { untrackedMinutes: 9 }, true, at('2026-03-13T18:30'), true],
    ['on a Saturday nothing is even worked out', { untrackedMinutes: 45 }, true, at('2026-03-14T18:30'), false],
    ['switched off, nothing is worked out', { untrackedMinutes: 45 }, false, at('2026-03-13T18:30'), false],
    ['outside the program nothing is worked out', { untrackedMinutes: 45, canNotify: false }, true, at('2026-03-13T18:30'), false],
  ])('%s', async (_, setup, enabled, now, asksUntracked) => {
    const { store, notified, untrackedAsked, refresh } = reminders(setup);
    store.settings.endOfDayEnabled = enabled;
    await refresh(now);
    expect(notified).toEqual([]);
    expect(store.settings.endOfDayLastSent).toBeUndefined();
    expect(untrackedAsked).toEqual(asksUntracked ? [[startOfDay(now), now]] : []);
  });

  it('writes both durations short', () => {
    expect(endOfDayBody(65 * MINUTE, 2 * 60 * MINUTE)).toBe('Today: 1h 5m tracked · 2h untracked. Open Ombravel to add it.');
  });
});
