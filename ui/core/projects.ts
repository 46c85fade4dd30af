// Projects: the colour palette, the project dialog, and removal, which archives instead of
// deleting when invoices depend on the project's time.

import { deleteOrArchiveProject, hasBilledEntries } from './clients';
import { userLocale } from './locale';
import { formatCents, parseMoney } from './money';
import { sortedByName } from './names';
import { plural } from './plural';
import { newId } from './document/store';
import type { Project, Store } from './document/store-types';
import { runningEntry } from './timer';
import { stopFlow, type TimerFlowContext } from './timer-flows';

/** Colours proposed to new projects, in turn. */
export const PROJECT_COLORS = ['#4F7CFF', '#8B7CFF', '#5FD4B0', '#FF8FB0', '#FFC566', '#4AA8FF', '#E5484D', '#3F8A2E'] as const;

export function proposedColor(store: Store): string {
  return PROJECT_COLORS[store.projects.length % PROJECT_COLORS.length];
}

/** The texts and switches of the project dialog. */
export interface ProjectForm {
  name: string;
  clientId: string;
  colorHex: string;
  rateOverride: string;
  budget: string;
  isArchived: boolean;
}

/** The project dialog filled for a project, or for a new one under the first client by name. */
export function projectForm(store: Store, project?: Project, locale = userLocale()): ProjectForm {
  if (project) {
    return {
      name: project.name,
      clientId: project.clientId,
      colorHex: project.colorHex,
      rateOverride: project.rateOverrideCents === undefined ? '' : formatCents(project.rateOverrideCents),
      budget: project.budgetHours === undefined ? '' : String(project.budgetHours),
      isArchived: project.isArchived,
    };
  }
  const clientId = sortedByName(store.clients, locale)[0]?.id ?? '';
  return { name: '', clientId, colorHex: proposedColor(store), rateOverride: '', budget: '', isArchived: false };
}

export interface ProjectValues {
  name: string;
  clientId: string;
  colorHex: string;
  rateOverrideCents?: number;
  budgetHours?: number;
  isArchived: boolean;
}

export interface ProjectFormCheck {
  /** Messages to show beside the fields. */
  errors: { rateOverride?: string; budget?: string };
  /** Present only when the dialog can save. */
  values?: ProjectValues;
}

/** Typed hours rounded to whole hours, halves up; at least 1. */
function parseBudget(text: string): number | undefined {
  const cents = parseMoney(text);
  if (cents === undefined) return undefined;
  const hours = Math.floor((cents + 50) / 100);
  return hours >= 1 ? hours : undefined;
}

export function checkProjectForm(store: Store, form: ProjectForm): ProjectFormCheck {
  const errors: ProjectFormCheck['errors'] = {};
  const name = form.name.trim();
  const hasClient = store.clients.some((client) => client.id === form.clientId);
  const rateText = form.rateOverride.trim();
  const rateOverrideCents = rateText === '' ? undefined : parseMoney(rateText);
  if (rateText !== '' && rateOverrideCents === undefined) errors.rateOverride = 'Enter a number like 120 or 120.50';
  const budgetText = form.budget.trim();
  const budgetHours = budgetText === '' ? undefined : parseBudget(budgetText);
  if (budgetText !== '' && budgetHours === undefined) errors.budget = 'Enter whole hours, at least 1';

  if (name === '' || !hasClient || errors.rateOverride || errors.budget) return { errors };
  const values: ProjectValues = { name, clientId: form.clientId, colorHex: form.colorHex, isArchived: form.isArchived };
  if (rateOverrideCents !== undefined) values.rateOverrideCents = rateOverrideCents;
  if (budgetHours !== undefined) values.budgetHours = budgetHours;
  return { errors, values };
}

function isRunning(store: Store, projectId: string): boolean {
  return runningEntry(store)?.projectId === projectId;
}

/**
 * Saves the dialog (a new project without an id). Archiving the project whose entry runs
 * stops the timer first, asking about away time. Nothing when the project vanished meanwhile.
 */
export async function saveProjectFlow(
  context: TimerFlowContext,
  projectId: string | undefined,
  values: ProjectValues,
): Promise<Project | undefined> {
  if (projectId !== undefined && values.isArchived && isRunning(context.store(), projectId)) await stopFlow(context);
  const store = context.store();
  const { name, clientId, colorHex, rateOverrideCents, budgetHours, isArchived } = values;
  let project: Project | undefined;
  if (projectId === undefined) {
    store.projects.push({ id: newId(), clientId, name, colorHex, isArchived });
    project = store.projects[store.projects.length - 1];
  } else {
    project = store.projects.find((candidate) => candidate.id === projectId);
    if (!project) return undefined;
    Object.assign(project, { name, clientId, colorHex, isArchived });
  }
  if (rateOverrideCents === undefined) delete project.rateOverrideCents;
  else project.rateOverrideCents = rateOverrideCents;
  if (budgetHours === undefined) delete project.budgetHours;
  else project.budgetHours = budgetHours;
  return project;
}

export interface ProjectRemoval {
  /** True: the project has invoiced time and is archived instead. */
  archives: boolean;
  /** "Archive Project" or "Delete Project". */
  confirm: string;
  note: string;
}

/** What removing the project would do; nothing when it is already archived with invoiced time. */
export function projectRemoval(store: Store, project: Project): ProjectRemoval | undefined {
  if (hasBilledEntries(store, project)) {
    if (project.isArchived) return undefined;
    return {
      archives: true,
      confirm: 'Archive Project',
      note: 'It has invoiced time, so it will be archived instead of deleted to keep your invoices intact.',
    };
  }
  const count = store.entries.filter((entry) => entry.projectId === project.id).length;
  const note = `This deletes its ${plural(count, 'time entry', 'time entries')}.`;
  return { archives: false, confirm: 'Delete Project', note };
}

/**
 * Deletes the project, or archives it when it has invoiced time (stopping its running
 * entry first, with the away question). Answers the toast text; nothing when the project
 * vanished meanwhile.
 */
export async function removeProjectFlow(context: TimerFlowContext, projectId: string): Promise<string | undefined> {
  const find = () => context.store().projects.find((candidate) => candidate.id === projectId);
  const before = find();
  if (before && hasBilledEntries(context.store(), before) && isRunning(context.store(), projectId)) {
    await stopFlow(context);
  }
  const project = find();
  if (!project) return undefined;
  const archived = deleteOrArchiveProject(context.store(), project);
  return `${project.name} ${archived ? 'archived' : 'deleted'}`;
}
