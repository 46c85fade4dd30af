// Which project the applications in use point to, learned from how the last 30 days of
// activity overlapped finished entries.

import type { ActivitySpan } from '../host-commands';
import type { Entry, Store } from '../document/store-types';
import { StartIndex } from './overlaps';

/**
 * This program itself and the desktop's own programs say nothing about the work: shells,
 * desktop icons, panels and their launchers, and the file managers that draw the desktop.
 */
export const EXCLUDED_APPS: ReadonlySet<string> = new Set([
  'ombravel',
  'Ombravel',
  'explorer',
  'ShellExperienceHost',
  'SearchHost',
  'StartMenuExperienceHost',
  'LockApp',
  'gnome-shell',
  'nautilus',
  'plasmashell',
  'dolphin',
  // Xfce; panel plugins run in wrapper-2.0, and the file manager's program file is named either way.
  'xfdesktop',
  'xfce4-panel',
  'wrapper-2.0',
  'xfce4-appfinder',
  'Thunar',
  'thunar',
  // Cinnamon
  'cinnamon',
  'nemo',
  'nemo-desktop',
  // MATE
  'mate-panel',
  'caja',
  // LXQt and LXDE
  'lxqt-panel',
  'lxqt-runner',
  'pcmanfm-qt',
  'lxpanel',
  'pcmanfm',
  // Budgie
  'budgie-panel',
]);

export const LEARNING_PERIOD_MS = 30 * 86_400_000;
/** Less matching activity than this suggests nothing. */
const MIN_EVIDENCE_MS = 60_000;

/** The application a span counts for, when it counts at all. */
export function countedApp(span: ActivitySpan): string | undefined {
  return span.app === undefined || EXCLUDED_APPS.has(span.app) ? undefined : span.app;
}

export class ProjectSuggester {
  /** Application → project → milliseconds of overlap. */
  readonly weights = new Map<string, Map<string, number>>();
  /** Application → the sum of its weights, for the applications where it is positive. */
  readonly #totals = new Map<string, number>();

  /**
   * Learns from the finished entries of the last 30 days whose project is not archived and
   * the spans of the same period (the log and the unwritten span).
   */
  static build(store: Store, spans: readonly ActivitySpan[], now: number): ProjectSuggester {
    const suggester = new ProjectSuggester();
    const archived = new Set(store.projects.filter((project) => project.isArchived).map((project) => project.id));
    const entries = new StartIndex(
      store.entries
        .filter((entry): entry is Entry & { end: number } => entry.end !== undefined)
        .filter((entry) => entry.start >= now - LEARNING_PERIOD_MS && !archived.has(entry.projectId)),
    );
    for (const span of spans) {
      const app = countedApp(span);
      if (app === undefined) continue;
      for (const entry of entries.overlapping(span.start, span.end)) {
        const overlap = Math.min(span.end, entry.end) - Math.max(span.start, entry.start);
        if (overlap > 0) suggester.#learn(app, entry.projectId, overlap);
      }
    }
    for (const [app, projects] of suggester.weights) suggester.#totals.set(app, [...projects.values()].reduce((sum, weight) => sum + weight, 0));
    return suggester;
  }

  #learn(app: string, projectId: string, ms: number): void {
    let projects = this.weights.get(app);
    if (!projects) this.weights.set(app, (projects = new Map()));
    projects.set(projectId, (projects.get(projectId) ?? 0) + ms);
  }

  /**
   * Shares the time of each application out over the projects it points to, in proportion
   * to their weights. A project is suggested only with a minute of such activity and more
   * than half of it.
   */
  suggest(spans: readonly ActivitySpan[]): string | undefined {
    // Adding up per application first gives the same shares as going span by span, in far fewer steps.
    const timeByApp = new Map<string, number>();
    for (const span of spans) {
      if (span.app !== undefined && this.#totals.has(span.app)) {
        timeByApp.set(span.app, (timeByApp.get(span.app) ?? 0) + span.end - span.start);
      }
    }
    let total = 0;
    const scores = new Map<string, number>();
    for (const [app, time] of timeByApp) {
      total += time;
      const sum = this.#totals.get(app)!;
      for (const [projectId, weight] of this.weights.get(app)!) scores.set(projectId, (scores.get(projectId) ?? 0) + (time * weight) / sum);
    }
    let winner: string | undefined;
    let best = -Infinity;
    for (const [projectId, score] of scores) {
      if (score > best) [winner, best] = [projectId, score];
    }
    return winner !== undefined && total >= MIN_EVIDENCE_MS && best > total / 2 ? winner : undefined;
  }
}

/** The project, when it still exists and is not archived. */
export function usableProject(store: Store, projectId: string | undefined): string | undefined {
  const project = store.projects.find((candidate) => candidate.id === projectId);
  return project && !project.isArchived ? project.id : undefined;
}
