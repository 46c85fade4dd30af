import { describe, expect, it, vi } from 'vitest';
import { at, billed, entry, workStore } from './fixtures/work-store';
import {
  checkProjectForm,
  projectForm,
  projectRemoval,
  PROJECT_COLORS,
  proposedColor,
  removeProjectFlow,
  saveProjectFlow,
  type ProjectForm,
} from './projects';
import type { Store } from './document/store-types';
import type { AwayAnswer, TimerFlowContext } from './timer-flows';

const now = at('2026-03-10T11:00');

function windowWith(store: Store, answer: AwayAnswer = 'keep'): TimerFlowContext {
  return { store: () => store, now: () => now, askAboutAway: vi.fn(async () => answer) };
}

describe('proposedColor', () => {
  it('goes through the palette and starts again with the ninth project', () => {
    const store = workStore();
    store.projects = [];
    const proposed: string[] = [];
    for (let i = 0; i < 9; i++) {
      proposed.push(proposedColor(store));
      store.projects.push({ id: `p${i}`, clientId: 'acme', name: `P${i}`, colorHex: proposed[i], isArchived: false });
    }
    expect(proposed.slice(7)).toEqual(['#3F8A2E', '#4F7CFF']);
    expect(proposed.slice(0, 8)).toEqual([...PROJECT_COLORS]);
  });
});

describe('project dialog', () => {
  const form = (fields: Partial<ProjectForm> = {}): ProjectForm => ({ ...projectForm(workStore(), undefined, 'en-US'), name: 'Brochure', ...fields });

  it('proposes the first client by name and the next colour for a new project', () => {
    const store = workStore();
    store.clients.push({ ...store.clients[0], id: 'aaa', name: 'Aardvark' });
    expect(projectForm(store, undefined, 'en-US')).toEqual({
      name: '', clientId: 'aaa', colorHex: '#FF8FB0', rateOverride: '', budget: '', isArchived: false,
    });
    Object.assign(store.projects[0], { rateOverrideCents: 0, budgetHours: 40 });
    expect(projectForm(store, store.projects[0])).toMatchObject({ rateOverride: '0', budget: '40' });
  });

  it.each<[Partial<ProjectForm>, Record<string, string>, object | undefined]>([
    [{ budget: '1.5' }, {}, { budgetHours: 2 }],
    [{ budget: '0.5' }, {}, { budgetHours: 1 }],
    [{ budget: '0.4' }, { budget: 'Enter whole hours, at least 1' }, undefined],
    [{ budget: 'many' }, { budget: 'Enter whole hours, at least 1' }, undefined],
    [{ budget: ' ' }, {}, {}],
    [{ rateOverride: '0' }, {}, { rateOverrideCents: 0 }],
    [{ rateOverride: '95,50' }, {}, { rateOverrideCents: 9550 }],
    [{ rateOverride: 'free' }, { rateOverride: 'Enter a number like 120 or 120.50' }, undefined],
    [{ name: '  ' }, {}, undefined],
    [{ clientId: 'gone' }, {}, undefined],
  ])('with %j shows %j and saves %j', (fields, errors, saved) => {
    const check = checkProjectForm(workStore(), form(fields));
    expect(check.errors).toEqual(errors);
    expect(check.values).toEqual(
      saved && { name: 'Brochure', clientId: 'acme', colorHex: '#FF8FB0', isArchived: false, ...saved },
    );
  });
});

describe('saveProjectFlow', () => {
  it('adds a new project', async () => {
    const store = workStore();
    const { values } = checkProjectForm(store, { ...projectForm(store), name: ' Brochure ', budget: '10' });
    const project = await saveProjectFlow(windowWith(store), undefined, values!);
    expect(store.projects[3]).toEqual({ id: project?.id, clientId: 'acme', name: 'Brochure', colorHex: '#FF8FB0', isArchived: false, budgetHours: 10 });
  });

  it('removes an emptied override, so the client rate applies again', async () => {
    const store = workStore();
    const logo = store.projects[1];
    const { values } = checkProjectForm(store, { ...projectForm(store, logo), rateOverride: '' });
    await saveProjectFlow(windowWith(store), 'logo', values!);
    expect('rateOverrideCents' in logo).toBe(false);
  });

  it.each<[AwayAnswer, number]>([
    ['keep', 1],
    ['discard', 2],
  ])('stops the running entry before archiving its project (away answer %s leaves %d entries)', async (answer, count) => {
    const store = workStore();
    store.entries = [entry('web', '2026-03-10T09:00')];
    store.timer = { away: [{ start: at('2026-03-10T10:00'), end: at('2026-03-10T10:15') }] };
    const context = windowWith(store, answer);
    const { values } = checkProjectForm(store, { ...projectForm(store, store.projects[0]), isArchived: true });
    await saveProjectFlow(context, 'web', values!);
    expect(context.askAboutAway).toHaveBeenCalled();
    expect(store.entries.every((stopped) => stopped.end !== undefined)).toBe(true);
    expect(store.entries).toHaveLength(count);
    expect(store.projects[0].isArchived).toBe(true);
    expect(store.timer).toBeUndefined();
  });
});

describe('project removal', () => {
  it.each<[string, (store: Store) => void, object | undefined]>([
    ['one entry', (store) => store.entries.push(entry('web', '2026-03-09T09:00', '2026-03-09T10:00')), { archives: false, confirm: 'Delete Project', note: 'This deletes its 1 time entry.' }],
    ['no entries', () => {}, { archives: false, confirm: 'Delete Project', note: 'This deletes its 0 time entries.' }],
    ['invoiced time', (store) => store.entries.push(billed('web', '2026-03-09T09:00', '2026-03-09T10:00')), { archives: true, confirm: 'Archive Project', note: 'It has invoiced time, so it will be archived instead of deleted to keep your invoices intact.' }],
    ['invoiced time, already archived', (store) => { store.entries.push(billed('web', '2026-03-09T09:00', '2026-03-09T10:00')); store.projects[0].isArchived = true; }, undefined],
  ])('of a project with %s offers %j', (_, arrange, removal) => {
    const store = workStore();
    arrange(store);
    expect(projectRemoval(store, store.projects[0])).toEqual(removal);
  });

  it('deletes a project with three unbilled entries, its running one with the timer', async () => {
    const store = workStore();
    store.entries = [entry('web', '2026-03-09T09:00', '2026-03-09T10:00'), entry('web', '2026-03-09T11:00', '2026-03-09T12:00'), entry('web', '2026-03-10T09:00')];
    store.timer = { away: [{ start: at('2026-03-10T10:00'), end: at('2026-03-10T10:15') }] };
    const context = windowWith(store);
    expect(await removeProjectFlow(context, 'web')).toBe('Website deleted');
    expect(store.entries).toEqual([]);
    expect(store.timer).toBeUndefined();
    expect(context.askAboutAway).not.toHaveBeenCalled();
  });

  it('archives a project with invoiced time after stopping its running entry', async () => {
    const store = workStore();
    store.entries = [billed('web', '2026-03-09T09:00', '2026-03-09T10:00'), entry('web', '2026-03-10T09:00')];
    expect(await removeProjectFlow(windowWith(store), 'web')).toBe('Website archived');
    expect(store.entries[1].end).toBe(now);
    expect(store.projects[0].isArchived).toBe(true);
  });

  it('does nothing for a project deleted meanwhile', async () => {
    const store = workStore();
    expect(await removeProjectFlow(windowWith(store), 'gone')).toBeUndefined();
    expect(store).toEqual(workStore());
  });
});
