import { describe, expect, it } from 'vitest';
import { at, billed, entry, workStore } from '../../core/fixtures/work-store';
import type { Entry } from '../../core/document/store-types';
import { dayGroups, dayTotalSeconds, displayOrder, listedEntries, NO_FILTERS, periodLabel, timesheetRange, type TimesheetFilters } from './listing';

const week = { start: at('2026-03-02T00:00'), end: at('2026-03-09T00:00') };
const now = at('2026-03-05T12:00');

const ids = (entries: readonly Entry[]) => entries.map((listed) => listed.id);

describe('listedEntries', () => {
  const store = workStore();
  const before = entry('web', '2026-03-01T09:00', '2026-03-02T00:00', { id: 'before' });
  const intoWeek = entry('web', '2026-03-01T23:00', '2026-03-02T01:00', { id: 'into', notes: 'Late deploy' });
  const plain = entry('logo', '2026-03-03T09:00', '2026-03-03T10:00', { id: 'plain', notes: 'Sketches' });
  const invoiced = { ...billed('web', '2026-03-04T09:00', '2026-03-04T10:00'), id: 'billed' };
  const running = entry('old', '2026-03-05T08:00', undefined, { id: 'running' });
  const after = entry('web', '2026-03-09T00:00', '2026-03-09T01:00', { id: 'after' });
  store.entries = [before, plain, after, running, intoWeek, invoiced];

  it.each<[string, Partial<TimesheetFilters>, string[]]>([
    ['every entry touching the range, newest first', {}, ['running', 'billed', 'plain', 'into']],
    ['unbilled time only', { unbilledOnly: true }, ['running', 'plain', 'into']],
    ['one project', { projectId: 'web' }, ['billed', 'into']],
    ["one client's projects", { clientId: 'acme' }, ['running', 'billed', 'into']],
    ['notes containing the search, in any case', { search: '  DEPLOY ' }, ['into']],
    ['project names containing the search', { search: 'logo' }, ['plain']],
    ['client names containing the search', { search: 'acm' }, ['running', 'billed', 'into']],
    ['nothing for a search that matches nothing', { search: 'zzz' }, []],
  ])('lists %s', (_, filters, expected) => {
    expect(ids(listedEntries(store, week, { ...NO_FILTERS, ...filters }, now))).toEqual(expected);
  });

  it('lists a running entry started before the range until the start of tomorrow', () => {
    const today = { start: at('2026-03-05T00:00'), end: at('2026-03-06T00:00') };
    const tomorrow = { start: at('2026-03-06T00:00'), end: at('2026-03-07T00:00') };
    const lateStore = workStore();
    lateStore.entries = [entry('web', '2026-03-04T22:00', undefined, { id: 'late' })];
    expect(ids(listedEntries(lateStore, today, NO_FILTERS, now))).toEqual(['late']);
    expect(ids(listedEntries(lateStore, tomorrow, NO_FILTERS, now))).toEqual([]);
  });
});

describe('dayGroups', () => {
  it('shows an entry over midnight under both days, each day counting its own part', () => {
    const late = entry('web', '2026-03-03T22:00', '2026-03-04T02:00', { id: 'late' });
    const morning = entry('web', '2026-03-04T09:00', '2026-03-04T09:30', { id: 'morning' });
    const groups = dayGroups([morning, late], week, now);
    expect(groups.map((group) => [group.dayStart, ids(group.entries)])).toEqual([
      [at('2026-03-04T00:00'), ['morning', 'late']],
      [at('2026-03-03T00:00'), ['late']],
    ]);
    expect(groups.map((group) => dayTotalSeconds(group, now))).toEqual([2.5 * 3600, 2 * 3600]);
    expect(displayOrder(groups)).toEqual(['morning', 'late', 'late']);
  });

  it('keeps days outside the range out, and counts the running entry up to now', () => {
    const running = entry('web', '2026-03-01T22:00', undefined, { id: 'running' });
    const groups = dayGroups([running], { start: at('2026-03-04T00:00'), end: at('2026-03-06T00:00') }, now);
    expect(groups.map((group) => group.dayStart)).toEqual([at('2026-03-05T00:00'), at('2026-03-04T00:00')]);
    expect(groups.map((group) => dayTotalSeconds(group, now))).toEqual([12 * 3600, 24 * 3600]);
  });
});

describe('periods', () => {
  it('names the first and the last day of the range', () => {
    expect(periodLabel(week, 'en-US')).toBe('Mar 2, 2026 – Mar 8, 2026');
  });

  it('takes the custom range from the date fields and a preset around now', () => {
    expect(timesheetRange('custom', '2026-03-10', '2026-03-01', now)).toEqual({ start: at('2026-03-01T00:00'), end: at('2026-03-11T00:00') });
    expect(timesheetRange('thisMonth', '', '', now)).toEqual({ start: at('2026-03-01T00:00'), end: at('2026-04-01T00:00') });
  });
});
