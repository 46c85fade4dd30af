// What the template editor does to the store's templates. The first template is the
// default; drafts and clients that name a template which is gone use the first one.

import type { Store, Template } from '../document/store-types';
import { LONGEST_NOTES } from './drafts';
import { makeTemplate } from './templates';

/** The editor's length limits, by field. */
export const templateFieldLimits = { name: 40, notes: LONGEST_NOTES, terms: 300, footer: 80 } as const;

/** The template the editor shows: the selected one, or the first when it is gone. */
export function shownTemplate(store: Store, selectedId: string | undefined): Template {
  return store.templates.find((template) => template.id === selectedId) ?? store.templates[0];
}

/** Appends a template with the default look, named "New Template". */
export function addTemplate(store: Store, id: string): Template {
  const template = makeTemplate(id, 'New Template');
  store.templates.push(template);
  return template;
}

/** Appends a copy of the template under a new id, named "<name> Copy". */
export function duplicateTemplate(store: Store, original: Template, id: string): Template {
  const copy: Template = { ...structuredClone(original), id, name: `${original.name} Copy` };
  store.templates.push(copy);
  return copy;
}

/** The last template stays: an invoice always has one to use. */
export function canDeleteTemplate(store: Store): boolean {
  return store.templates.length >= 2;
}

/** The question before deleting, naming the template that takes its place. */
export function deleteTemplateQuestion(store: Store, template: Template): string {
  const heir = store.templates.find((other) => other.id !== template.id);
  return `Delete “${template.name}”? Drafts and clients using it switch to ${heir?.name ?? ''}. Sent invoices keep their look.`;
}

/**
 * Removes the template unless it is the last one. Answers the id to select next: the
 * template before it, or the new first; nothing when nothing was deleted.
 */
export function deleteTemplate(store: Store, id: string): string | undefined {
  const at = store.templates.findIndex((template) => template.id === id);
  if (at < 0 || !canDeleteTemplate(store)) return undefined;
  store.templates.splice(at, 1);
  return store.templates[Math.max(0, at - 1)].id;
}

/** Moves the template to the front of the list, making it the default. */
export function makeDefaultTemplate(store: Store, id: string): void {
  const at = store.templates.findIndex((template) => template.id === id);
  if (at <= 0) return;
  const [template] = store.templates.splice(at, 1);
  store.templates.unshift(template);
}

/** Sets a field of the template; answers false when another window deleted it. */
export function setTemplateField<K extends keyof Template>(store: Store, id: string, field: K, value: Template[K]): boolean {
  const template = store.templates.find((candidate) => candidate.id === id);
  if (!template) return false;
  template[field] = value;
  return true;
}
