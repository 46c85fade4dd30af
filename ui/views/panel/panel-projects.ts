// Which projects the tray panel offers to start, in order.

import { recentProjects } from '../../core/entries';
import { userLocale } from '../../core/locale';
import type { Project, Store } from '../../core/document/store-types';

const SHOWN = 6;
/** More than shown, so that leaving out the running and repeated projects still fills the list. */
const RECENT = 8;

/**
 * The suggested project first (while it exists and is not archived), then the recent
 * ones, each once. The running project is left out before the list is cut to six, so
 * a running timer never costs a button.
 */
export function panelProjects(store: Store, suggestedId: string | undefined, runningProjectId: string | undefined, locale = userLocale()): Project[] {
  const suggested = store.projects.find((project) => project.id === suggestedId && !project.isArchived);
  const candidates = suggested ? [suggested, ...recentProjects(store, RECENT, locale)] : recentProjects(store, RECENT, locale);
  const offered = new Set(candidates.filter((project) => project.id !== runningProjectId));
  return [...offered].slice(0, SHOWN);
}
