import { expect, it } from 'vitest';
import { defaultStore } from '../../core/document/store';
import type { Store } from '../../core/document/store-types';
import { panelProjects } from './panel-projects';

/** Projects P1 to P9 and the archived "Gone"; entries as [project, start hour], the last one may run. */
function store(entries: [string, number][], running?: string): Store {
  const made = defaultStore();
  made.clients = [{ id: 'c', name: 'Client', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 0, createdAt: 0 }];
  const names = ['P1', 'P2', 'P3', 'P4', 'P5', 'P6', 'P7', 'P8', 'P9'];
  made.projects = names.map((name) => ({ id: name, clientId: 'c', name, colorHex: '#4F7CFF', isArchived: false }));
  made.projects.push({ id: 'Gone', clientId: 'c', name: 'Gone', colorHex: '#4F7CFF', isArchived: true });
  made.entries = entries.map(([projectId, hour], index) => ({ id: `e${index}`, projectId, start: hour * 3_600_000, end: hour * 3_600_000 + 1000, notes: '' }));
  if (running) made.entries.push({ id: 'running', projectId: running, start: 100 * 3_600_000, notes: '' });
  return made;
}

it.each([
  { case: 'no history: the first six by name', entries: [], expected: 'P1 P2 P3 P4 P5 P6' },
  { case: 'latest entries first, then by name', entries: [['P5', 1], ['P7', 2]], expected: 'P7 P5 P1 P2 P3 P4' },
  { case: 'the suggestion leads', entries: [['P5', 1]], suggested: 'P9', expected: 'P9 P5 P1 P2 P3 P4' },
  { case: 'a suggestion among the recent ones is not repeated', entries: [['P5', 1], ['P2', 2]], suggested: 'P5', expected: 'P5 P2 P1 P3 P4 P6' },
  { case: 'an archived suggestion is left out', entries: [['Gone', 3]], suggested: 'Gone', expected: 'P1 P2 P3 P4 P5 P6' },
  { case: 'an unknown suggestion is left out', entries: [], suggested: 'deleted', expected: 'P1 P2 P3 P4 P5 P6' },
  { case: 'the running project never, and still six', entries: [['P1', 1]], running: 'P2', expected: 'P1 P3 P4 P5 P6 P7' },
  { case: 'a suggestion that runs is left out', entries: [['P4', 1]], suggested: 'P3', running: 'P3', expected: 'P4 P1 P2 P5 P6 P7' },
  { case: 'suggestion, history and running together', entries: [['P8', 1], ['P6', 2]], suggested: 'P9', running: 'P6', expected: 'P9 P8 P1 P2 P3 P4' },
] as { case: string; entries: [string, number][]; suggested?: string; running?: string; expected: string }[])('$case', ({ entries, suggested, running, expected }) => {
  const offered = panelProjects(store(entries, running), suggested, running, 'en');
  expect(offered.map((project) => project.name).join(' ')).toBe(expected);
});

it.each([
  { case: 'no projects', projects: [], running: undefined, expected: '' },
  { case: 'only archived ones', projects: ['Gone'], running: undefined, expected: '' },
  { case: 'fewer than six', projects: ['P2', 'P1'], running: undefined, expected: 'P1 P2' },
  { case: 'the only project runs', projects: ['P1'], running: 'P1', expected: '' },
])('$case', ({ projects, running, expected }) => {
  const made = store([], running);
  made.projects = made.projects.filter((project) => projects.includes(project.id));
  expect(panelProjects(made, undefined, running, 'en').map((project) => project.name).join(' ')).toBe(expected);
});
