import { describe, expect, it } from 'vitest';
import { startOfDay } from '../calendar';
import { at, entry, workStore } from '../fixtures/work-store';
import type { ActivitySpan } from '../host-commands';
import type { Entry } from '../document/store-types';
import { addUntracked, busyIntervals, hideUntracked, untrackedIntervals, untrackedItems, untrackedWindow } from './untracked';

const DAY = 86_400_000;
const NOW = at('2026-03-10T18:00');
/** "HH:MM[:SS]" on the day of NOW. */
const t = (time: string) => at(`2026-03-10T${time}`);
const span = (start: string, end: string, app?: string): ActivitySpan => ({ start: t(start), end: t(end), ...(app ? { app } : {}) });
const times = (ranges: { start: number; end: number }[]) =>
  ranges.map(({ start, end }) => [new Date(start).toTimeString().slice(0, 8), new Date(end).toTimeString().slice(0, 8)]);

describe('untracked intervals', () => {
  it.each<[string, ActivitySpan[], Entry[], string[][]]>([
    [
      'what an entry leaves of the activity, five minutes at least',
      [span('10:00', '10:20')],
      [entry('web', '2026-03-10T10:05', '2026-03-10T10:12')],
      [
        ['10:00:00', '10:05:00'],
        ['10:12:00', '10:20:00'],
      ],
    ],
    ['4 minutes 59 seconds are too short', [span('10:00:01', '10:20')], [entry('web', '2026-03-10T10:05', '2026-03-10T10:12')], [['10:12:00', '10:20:00']]],
    ['a gap of 119 seconds joins activity', [span('10:00', '10:05'), span('10:06:59', '10:12')], [], [['10:00:00', '10:12:00']]],
    [
      'a gap of 120 seconds parts it',
      [span('10:00', '10:05'), span('10:07', '10:12')],
      [],
      [
        ['10:00:00', '10:05:00'],
        ['10:07:00', '10:12:00'],
      ],
    ],
    ['applications do not matter', [span('10:00', '10:03', 'Figma'), span('10:03', '10:06', 'Slack')], [], [['10:00:00', '10:06:00']]],
    ['a running entry covers up to now', [span('17:30', '18:00')], [entry('web', '2026-03-10T17:40')], [['17:30:00', '17:40:00']]],
    [
      'overlapping entries cover their union',
      [span('10:00', '10:20')],
      [entry('web', '2026-03-10T10:02', '2026-03-10T10:06'), entry('logo', '2026-03-10T10:04', '2026-03-10T10:08')],
      [['10:08:00', '10:20:00']],
    ],
  ])('%s', (_, spans, entries, expected) => {
    const store = workStore();
    store.entries = entries;
    expect(times(untrackedIntervals(store, spans, { start: t('00:00'), end: NOW }, NOW))).toEqual(expected);
  });

  it('a hidden interval never comes back while its start stays hidden', () => {
    const store = workStore();
    const spans = [span('10:00', '10:20'), span('11:00', '11:30')];
    const [later] = untrackedItems(store, spans, untrackedIntervals(store, spans, { start: t('00:00'), end: NOW }, NOW), () => undefined);
    hideUntracked(store, later, NOW);
    expect(times(untrackedIntervals(store, [...spans, span('11:30', '11:45')], { start: t('00:00'), end: NOW }, NOW))).toEqual([
      ['10:00:00', '10:20:00'],
    ]);
  });
});

it.each([
  ['a range within the last 30 days and before now', t('08:00'), t('12:00'), [t('08:00'), t('12:00')]],
  ['not further back than 30 days before today', NOW - 60 * DAY, NOW, [startOfDay(NOW) - 30 * DAY, NOW]],
  ['not beyond now', t('12:00'), NOW + DAY, [t('12:00'), NOW]],
  ['nothing for a range in the future', NOW + DAY, NOW + 2 * DAY, undefined],
])('the window: %s', (_, from, to, expected) => {
  const window = untrackedWindow(from, to, NOW);
  expect(window && [window.start, window.end]).toEqual(expected);
});

it('busy intervals follow the spans in order of start, whatever order they come in', () => {
  expect(times(busyIntervals([span('11:00', '11:10'), span('10:00', '10:30'), span('10:05', '10:10')]))).toEqual([
    ['10:00:00', '10:30:00'],
    ['11:00:00', '11:10:00'],
  ]);
});

describe('untracked items', () => {
  const store = workStore();
  const interval = { start: t('10:00'), end: t('11:00') };

  it('name the three applications used most, leaving out nameless and excluded ones', () => {
    const spans = [
      span('09:50', '10:04', 'Figma'),
      span('10:04', '10:07', 'Slack'),
      span('10:07', '10:17', 'nautilus'),
      span('10:17', '10:19', 'Code'),
      span('10:19', '10:20', 'Terminal'),
      span('10:20', '10:25'),
      span('10:25', '10:27', 'Code'),
      span('10:59', '11:30', 'Terminal'),
    ];
    const [item] = untrackedItems(store, spans, [interval], () => undefined);
    // Figma counts from 10:00 (4 min), Code 4 min, Slack 3 min, Terminal 2 min inside the hour.
    expect(item.apps).toEqual(['Figma', 'Code', 'Slack']);
  });

  it('of excluded applications alone have no applications, though still asking about all the activity', () => {
    const seen: (readonly ActivitySpan[])[] = [];
    const [item] = untrackedItems(store, [span('10:00', '10:40', 'Ombravel')], [interval], (spans) => (seen.push(spans), undefined));
    expect(item).toEqual({ interval, apps: [] });
    expect(seen).toEqual([[span('10:00', '10:40', 'Ombravel')]]);
  });

  it.each([
    ['a project that exists', 'web', 'web'],
    ['never an archived project', 'old', undefined],
    ['never a project that is gone', 'gone', undefined],
  ])('suggest %s', (_, suggestion, expected) => {
    const [item] = untrackedItems(store, [span('10:00', '10:40', 'Figma')], [interval], () => suggestion);
    expect(item.suggested).toBe(expected);
  });

  it('ask the suggester about the activity inside the interval only, and come newest first', () => {
    const seen: (readonly ActivitySpan[])[] = [];
    const spans = [span('09:30', '10:10', 'Figma'), span('12:00', '12:30', 'Slack')];
    const items = untrackedItems(store, spans, [interval, { start: t('12:00'), end: t('12:30') }], (inside) => {
      seen.push(inside);
      return undefined;
    });
    expect(seen).toEqual([[span('10:00', '10:10', 'Figma')], [span('12:00', '12:30', 'Slack')]]);
    expect(items.map((item) => item.interval.start)).toEqual([t('12:00'), t('10:00')]);
  });
});

it('adding an item makes a finished entry of its interval', () => {
  const store = workStore();
  addUntracked(store, { interval: { start: t('10:00'), end: t('10:40') }, apps: [] }, 'logo');
  expect(store.entries).toEqual([{ id: expect.any(String), projectId: 'logo', start: t('10:00'), end: t('10:40'), notes: '' }]);
});

it('hiding an item forgets hidden starts older than 31 days', () => {
  const store = workStore();
  store.settings.untrackedHidden = [NOW - 32 * DAY, NOW - 31 * DAY, NOW - 2 * DAY];
  hideUntracked(store, { interval: { start: t('10:00'), end: t('10:40') }, apps: [] }, NOW);
  expect(store.settings.untrackedHidden).toEqual([NOW - 31 * DAY, NOW - 2 * DAY, t('10:00')]);
});
