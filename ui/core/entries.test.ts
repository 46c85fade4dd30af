import { describe, expect, it } from 'vitest';
import { addDays } from './calendar';
import { deleteClient, deleteOrArchiveProject } from './clients';
import {
  deleteEntries,
  duplicateToToday,
  entryProjectChoices,
  moveEntries,
  newEntryDefaults,
  recentProjects,
  saveEntry,
  validateEntryForm,
  type EntryFormFields,
  type EntryFormResult,
  type EntryTimes,
} from './entries';
import { at, billed, entry, HOUR, workStore } from './fixtures/work-store';
import type { Project, Store } from './store-types';
import {
  discardAway,
  heartbeat,
  keepAway,
  repairRunning,
  resumeEntry,
  startTimer,
  stopTimer,
  stopTimerAt,
} from './timer';

const names = (projects: Project[]) => projects.map((project) => project.name);

function project(id: string, name: string, isArchived = false): Project {
  return { id, clientId: 'acme', name, colorHex: '#4F7CFF', isArchived };
}

describe('recentProjects', () => {
  it('lists the projects of the latest entries first, then the others by name', () => {
    const store = workStore();
    store.projects.push(project('p1', 'zeta'), project('p2', 'Émile'), project('p3', 'apple'));
    store.entries = [
      entry('web', '2026-03-08T09:00', '2026-03-08T10:00'),
      entry('old', '2026-03-10T09:00', '2026-03-10T10:00'),
      entry('gone', '2026-03-10T08:00', '2026-03-10T09:00'),
      entry('p1', '2026-03-09T09:00'),
      entry('web', '2026-03-07T09:00', '2026-03-07T10:00'),
    ];
    expect(names(recentProjects(store, 6, 'en-US'))).toEqual(['zeta', 'Website', 'apple', 'Émile', 'Logo']);
    expect(names(recentProjects(store, 3, 'en-US'))).toEqual(['zeta', 'Website', 'apple']);
    expect(names(recentProjects(store, 1, 'en-US'))).toEqual(['zeta']);
  });

  it('among entries that start at the same moment, follows the one listed first', () => {
    const store = workStore();
    store.entries = [
      entry('logo', '2026-03-09T09:00', '2026-03-09T10:00'),
      entry('web', '2026-03-09T09:00', '2026-03-09T11:00'),
      entry('logo', '2026-03-01T09:00', '2026-03-01T10:00'),
    ];
    expect(names(recentProjects(store, 2, 'en-US'))).toEqual(['Logo', 'Website']);
    store.entries.reverse();
    expect(names(recentProjects(store, 2, 'en-US'))).toEqual(['Website', 'Logo']);
  });

  it('orders names the way the locale does', () => {
    const store = workStore();
    store.projects = [project('a', 'Zebra'), project('b', 'Äpfel'), project('c', 'Birne')];
    expect(names(recentProjects(store, 6, 'de-DE'))).toEqual(['Äpfel', 'Birne', 'Zebra']);
    expect(names(recentProjects(store, 6, 'sv-SE'))).toEqual(['Birne', 'Zebra', 'Äpfel']);
  });
});

describe('duplicateToToday', () => {
  const now = at('2026-03-10T10:00');

  it.each([
    ['14:00–16:00 yesterday', '2026-03-09T14:00', '2026-03-09T16:00', '2026-03-10T08:00', '2026-03-10T10:00'],
    ['07:00:30–08:00 a week ago', '2026-03-03T07:00:30', '2026-03-03T08:00', '2026-03-10T07:00:30', '2026-03-10T08:00'],
    ['23:30–00:30 last month', '2026-02-10T23:30', '2026-02-11T00:30', '2026-03-10T09:00', '2026-03-10T10:00'],
  ])('copies %s to %s–%s today', (_, from, to, start, end) => {
    const store = workStore();
    const source = entry('web', from, to, { notes: 'Review', invoiceId: 'inv', billedRateCents: 9000 });
    store.entries = [source];
    const copy = duplicateToToday(store, source, now);
    expect(copy).toEqual({ id: expect.any(String), projectId: 'web', start: at(start), end: at(end), notes: 'Review' });
    expect(copy?.id).not.toBe(source.id);
    expect(store.entries).toEqual([source, copy]);
  });

  it.each([
    ['a running entry', entry('web', '2026-03-10T09:00')],
    ['an archived project', entry('old', '2026-03-09T09:00', '2026-03-09T10:00')],
    ['a missing project', entry('gone', '2026-03-09T09:00', '2026-03-09T10:00')],
    ['an entry under a second', entry('web', '2026-03-09T09:00', '2026-03-09T09:00:00.999')],
  ])('does nothing for %s', (_, source) => {
    const store = workStore();
    store.entries = [source];
    expect(duplicateToToday(store, source, now)).toBeUndefined();
    expect(store.entries).toEqual([source]);
  });
});

describe('moving and deleting entries', () => {
  function mixed(): Store {
    const store = workStore();
    store.entries = [
      entry('web', '2026-03-09T09:00', '2026-03-09T10:00', { id: 'billed', invoiceId: 'inv', billedRateCents: 9000 }),
      entry('web', '2026-03-09T11:00', '2026-03-09T12:00', { id: 'open' }),
      entry('web', '2026-03-10T09:00', undefined, { id: 'running' }),
      entry('web', '2026-03-08T09:00', '2026-03-08T10:00', { id: 'unlisted' }),
    ];
    store.timer = { heartbeat: at('2026-03-10T09:30'), away: [] };
    return store;
  }
  const ids = new Set(['billed', 'open', 'running']);

  it('moves the unbilled entries and counts the billed ones left alone', () => {
    const store = mixed();
    expect(moveEntries(store, ids, 'logo')).toBe(1);
    expect(store.entries.map((moved) => moved.projectId)).toEqual(['web', 'logo', 'logo', 'web']);
  });

  it('deletes the unbilled entries, with the timer of the running one, and keeps the billed ones', () => {
    const store = mixed();
    expect(deleteEntries(store, ids)).toBe(1);
    expect(store.entries).toEqual([mixed().entries[0], mixed().entries[3]]);
    expect(store.timer).toBeUndefined();
  });

  it('keeps the timer when the running entry stays', () => {
    const store = mixed();
    deleteEntries(store, new Set(['open']));
    expect(store.timer).toEqual(mixed().timer);
  });
});

describe('validateEntryForm', () => {
  // Engines differ in the space before PM: a plain or a narrow no-break one.
  const plainErrors = (result: EntryFormResult) => ('error' in result ? { error: result.error.replace(/\s/gu, ' ') } : result);
  const day = '2026-03-10';
  const now = at('2026-03-10T12:00');
  const form = (date: string, startTime: string, endTime: string): EntryFormFields => ({ date, startTime, endTime });
  const times = (start: string, end?: string): EntryTimes => (end === undefined ? { start: at(start) } : { start: at(start), end: at(end) });
  const invalidDate = { error: 'Enter a valid date.' };

  it.each<[string, EntryFormFields, unknown]>([
    ['a plain entry', form(day, '09:00', '10:30'), times('2026-03-10T09:00', '2026-03-10T10:30')],
    ['times as the rows show them', form(day, '9:00 AM', '2:30 PM'), times('2026-03-10T09:00', '2026-03-10T14:30')],
    ['short typed times', form(day, '9am', '1430'), times('2026-03-10T09:00', '2026-03-10T14:30')],
    ['an end past midnight', form(day, '11 PM', '1:00 AM'), times('2026-03-10T23:00', '2026-03-11T01:00')],
    ['an entry in the future', form('2026-03-11', '09:00', '10:00'), times('2026-03-11T09:00', '2026-03-11T10:00')],
    ['equal times', form(day, '09:00', '9:00 AM'), { error: 'End must be after the start.' }],
    ['no end', form(day, '09:00', ' '), { error: 'Enter an end time.' }],
    ['a date that does not exist', form('2026-02-30', '09:00', '10:00'), invalidDate],
    ['an empty form', form('', '', ''), invalidDate],
    ['no start', form(day, '', '10:00'), { error: 'Enter the start as a time like 2:30 PM.' }],
    ['an end of 24:00', form(day, '09:00', '24:00'), { error: 'Enter the end as a time like 2:30 PM.' }],
  ])('for a new entry in en-US reads %s', (_, fields, result) => {
    expect(plainErrors(validateEntryForm(undefined, fields, now, 'en-US'))).toEqual(result);
  });

  it.each<[string, EntryFormFields, unknown]>([
    ['times as the rows show them', form(day, '9:00', '14:30'), times('2026-03-10T09:00', '2026-03-10T14:30')],
    ['times typed with AM and PM', form(day, '9 am', '2:30 pm'), times('2026-03-10T09:00', '2026-03-10T14:30')],
    ['an unreadable end', form(day, '9:00', '14:3'), { error: 'Enter the end as a time like 14:30.' }],
  ])('for a new entry in de-DE reads %s', (_, fields, result) => {
    expect(validateEntryForm(undefined, fields, now, 'de-DE')).toEqual(result);
  });

  const finished = times('2026-03-10T09:00:30.250', '2026-03-10T10:15:45');
  const overnight = times('2026-03-10T23:30', '2026-03-11T00:30');
  const running = times('2026-03-10T09:00:30');

  it.each<[string, EntryTimes, EntryFormFields, unknown]>([
    ['untouched fields keep the seconds', finished, form(day, '09:00', '10:15'), finished],
    ['a new end keeps the start', finished, form(day, '09:00', '11:00'), { start: finished.start, end: at('2026-03-10T11:00') }],
    ['a new start takes both times from the fields', finished, form(day, '08:00', '10:15'), times('2026-03-10T08:00', '2026-03-10T10:15')],
    ['a new date keeps the exact times', finished, form('2026-03-12', '09:00', '10:15'), times('2026-03-12T09:00:30.250', '2026-03-12T10:15:45')],
    ['a new date that cannot be read', finished, form('2026-3-12', '09:00', '10:15'), invalidDate],
    ['untouched fields in the form of the rows', finished, form(day, '9:00 AM', '10:15 AM'), finished],
    ['a new date of an entry past midnight', overnight, form('2026-03-20', '23:30', '00:30'), times('2026-03-20T23:30', '2026-03-21T00:30')],
    ['an untouched entry past midnight', overnight, form(day, '23:30', '00:30'), overnight],
    ['a running entry left alone', running, form(day, '09:00', ''), running],
    ['a running entry started earlier', running, form(day, '11:00', ''), times('2026-03-10T11:00')],
    ['a running entry moved to yesterday', running, form('2026-03-09', '09:00', ''), times('2026-03-09T09:00')],
    ['a running entry started in the future', running, form(day, '12:01', ''), { error: "Start can't be in the future." }],
  ])('for an existing entry: %s', (_, existing, fields, result) => {
    expect(validateEntryForm(existing, fields, now, 'en-US')).toEqual(result);
  });

  // Berlin changes its clocks on 2026-03-29 and 2026-10-25, São Paulo did on 2018-11-04 and 2019-02-17.
  it.each([
    ['2026-03-28', '2026-03-30'],
    ['2026-10-24', '2026-10-26'],
    ['2018-11-03', '2018-11-05'],
    ['2019-02-16', '2019-02-18'],
  ])('moving an entry from %s to %s across a clock change keeps its clock time and length', (from, to) => {
    const existing = times(`${from}T09:00:12.345`, `${from}T10:00:12.345`);
    const result = validateEntryForm(existing, form(to, '09:00', '10:00'), now);
    expect(result).toEqual({ start: at(`${to}T09:00:12.345`), end: at(`${to}T09:00:12.345`) + HOUR });
  });

  it.each(['2026-03-28', '2026-10-24'])('an entry from 23:00 on %s to 03:00 ends at 03:00 the next day', (date) => {
    const result = validateEntryForm(undefined, form(date, '23:00', '03:00'), now);
    expect(result).toEqual({ start: at(`${date}T23:00`), end: addDays(at(`${date}T03:00`), 1) });
  });
});

describe('entry dialog', () => {
  it('lists the projects open for work and the entry’s own, by name', () => {
    const store = workStore();
    expect(names(entryProjectChoices(store, undefined, 'en-US'))).toEqual(['Logo', 'Website']);
    expect(names(entryProjectChoices(store, 'old', 'en-US'))).toEqual(['Logo', 'Old site', 'Website']);
  });

  it.each([
    ['a past day', at('2026-03-05T15:00'), at('2026-03-10T12:00'), at('2026-03-05T09:00')],
    ['today before 10:00', undefined, at('2026-03-10T09:30'), at('2026-03-10T08:30')],
    ['today after 10:00', undefined, at('2026-03-10T12:00'), at('2026-03-10T09:00')],
    ['a future day', at('2026-03-12T00:00'), at('2026-03-10T12:00'), at('2026-03-10T11:00')],
  ])('proposes for %s an hour-long entry', (_, chosenDay, now, start) => {
    const store = workStore();
    store.entries = [entry('logo', '2026-03-01T09:00', '2026-03-01T10:00')];
    expect(newEntryDefaults(store, chosenDay, now, 'en-US')).toEqual({ projectId: 'logo', start, end: start + HOUR });
  });

  it('proposes no project when there is none', () => {
    const store = workStore();
    store.projects = [];
    expect(newEntryDefaults(store, undefined, at('2026-03-10T12:00')).projectId).toBeUndefined();
  });

  it('appends a new entry', () => {
    const store = workStore();
    const saved = saveEntry(store, undefined, { projectId: 'web', start: at('2026-03-10T09:00'), end: at('2026-03-10T10:00'), notes: 'Call' });
    expect(store.entries).toEqual([{ id: saved?.id, projectId: 'web', start: at('2026-03-10T09:00'), end: at('2026-03-10T10:00'), notes: 'Call' }]);
  });

  it.each([
    ['a running entry stays running', undefined, undefined],
    ['an entry stopped meanwhile keeps its end', at('2026-03-10T11:00'), at('2026-03-10T11:00')],
  ])('%s', (_, endMeanwhile, end) => {
    const store = workStore();
    store.entries = [entry('web', '2026-03-10T09:00', undefined, { id: 'edited' })];
    if (endMeanwhile !== undefined) store.entries[0].end = endMeanwhile;
    saveEntry(store, 'edited', { projectId: 'logo', start: at('2026-03-10T08:00'), notes: 'New notes' });
    expect(store.entries[0]).toEqual({ id: 'edited', projectId: 'logo', start: at('2026-03-10T08:00'), end, notes: 'New notes' });
  });

  it.each([
    ['billed', 'billed'],
    ['deleted meanwhile', 'gone'],
  ])('saves nothing for an entry %s', (_, id) => {
    const store = workStore();
    store.entries = [entry('web', '2026-03-09T09:00', '2026-03-09T10:00', { id: 'billed', invoiceId: 'inv', billedRateCents: 9000 })];
    const before = structuredClone(store);
    expect(saveEntry(store, id, { projectId: 'logo', start: 0, end: 1000, notes: '' })).toBeUndefined();
    expect(store).toEqual(before);
  });
});

describe('billed entries', () => {
  function withBilled(): Store {
    const store = workStore();
    store.entries = [
      billed('web', '2026-03-09T09:00', '2026-03-09T10:00'),
      billed('web', '2026-03-09T10:00', '2026-03-09T11:00'),
      entry('web', '2026-03-10T09:00', undefined, { id: 'running' }),
    ];
    store.timer = { heartbeat: at('2026-03-10T09:30'), away: [{ start: at('2026-03-10T09:30'), end: at('2026-03-10T10:00') }] };
    return store;
  }
  const later = at('2026-03-10T11:00');
  const all = (store: Store) => new Set(store.entries.map((listed) => listed.id));

  it.each<[string, (store: Store) => unknown]>([
    ['stopTimer', (store) => stopTimer(store, later)],
    ['stopTimerAt', (store) => stopTimerAt(store, later)],
    ['startTimer', (store) => startTimer(store, 'logo', later)],
    ['resumeEntry', (store) => resumeEntry(store, store.entries[0], later)],
    ['repairRunning', (store) => repairRunning(store)],
    ['heartbeat', (store) => heartbeat(store, later)],
    ['keepAway', (store) => keepAway(store)],
    ['discardAway', (store) => discardAway(store, later)],
    ['duplicateToToday', (store) => duplicateToToday(store, store.entries[0], later)],
    ['moveEntries', (store) => moveEntries(store, all(store), 'logo')],
    ['deleteEntries', (store) => deleteEntries(store, all(store))],
    ['saveEntry', (store) => saveEntry(store, store.entries[0].id, { projectId: 'logo', start: later, end: later + HOUR, notes: 'x' })],
    ['deleteOrArchiveProject', (store) => deleteOrArchiveProject(store, store.projects[0])],
    ['deleteClient', (store) => expect(() => deleteClient(store, store.clients[0])).toThrow()],
  ])('stay as they are through %s', (_, operation) => {
    const store = withBilled();
    const before = structuredClone(store.entries.slice(0, 2));
    operation(store);
    expect(store.entries.slice(0, 2)).toEqual(before);
  });
});
