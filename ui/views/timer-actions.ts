// The timer as the views drive it: each action runs its flow on this window's document,
// asking the away question in this window, then saves at once.

import { UserError } from '../core/errors';
import { invoke } from '../platform/host';
import type { Entry } from '../core/document/store-types';
import { removeProjectFlow, saveProjectFlow, type ProjectValues } from '../core/projects';
import { heartbeat, HEARTBEAT_PERIOD_MS } from '../core/timer';
import { resumeFlow, shortcutFlow, startFlow, stopAtFlow, stopFlow, type TimerFlowContext } from '../core/timer-flows';
import { ui } from './state/ui.svelte';

/** The flows read the document and the time anew after the away question, so both are functions. */
export const timerContext: TimerFlowContext = {
  store: () => ui.store,
  now: () => Date.now(),
  askAboutAway: (seconds) => ui.awayQuestion.ask(seconds),
};

export async function startTracking(projectId: string): Promise<void> {
  await startFlow(timerContext, projectId);
  ui.save(true);
}

export async function stopTracking(): Promise<void> {
  await stopFlow(timerContext);
  ui.save(true);
}

export async function resumeTracking(entry: Entry): Promise<void> {
  await resumeFlow(timerContext, entry);
  ui.save(true);
}

/** Takes the running entry's notes as they are typed; they are saved once typing pauses. */
export function editRunningNotes(notes: string): void {
  const entry = ui.running;
  if (!entry) return;
  entry.notes = notes;
  ui.save();
}

/** Saves the project form; archiving a project stops its running timer first. */
export async function saveProject(projectId: string | undefined, values: ProjectValues): Promise<void> {
  if (await saveProjectFlow(timerContext, projectId, values)) ui.save(true);
}

/** Removes the project, or archives it when it has invoiced time, and says which in a toast. */
export async function removeProject(projectId: string): Promise<void> {
  const toast = await removeProjectFlow(timerContext, projectId);
  if (!toast) return;
  ui.save(true);
  ui.notices.flash(toast);
}

/** Ends the running entry at the time (never later than now), without the away question. */
export function stopTrackingAt(time: number): void {
  stopAtFlow(timerContext, time);
  ui.save(true);
}

/** What the global timer shortcut does on each press: stop what runs, or resume the last entry. */
export async function timerShortcut(): Promise<void> {
  try {
    const changed = await shortcutFlow({
      ...timerContext,
      isAsking: () => ui.awayQuestion.asked !== undefined,
      // Failing to raise the window must not keep the timer from stopping.
      showMain: () => void invoke('show_main').catch(() => undefined),
    });
    if (changed) ui.save(true);
  } catch (failure) {
    if (!(failure instanceof UserError)) throw failure;
    ui.notices.flash(failure.message);
  }
}

/**
 * The main window's heartbeat: at once, then every 20 seconds. Gaps it finds become away
 * time; a beat that changed the document saves it like typing does. Returns the stop.
 */
export function startHeartbeatLoop(): () => void {
  const beat = () => {
    const away = ui.store.timer?.away.length ?? 0;
    if (!heartbeat(ui.store, Date.now())) return;
    // A beat that only moved the heartbeat on changed nothing the views show.
    if (ui.store.timer?.away.length === away) ui.saveHeartbeat();
    else ui.save();
  };
  beat();
  const loop = setInterval(beat, HEARTBEAT_PERIOD_MS);
  return () => clearInterval(loop);
}
