// What Start, Stop, Resume, Stop at and the global shortcut do to a window's document.
// Start, Stop and Resume first settle pending away time with the user. While that question
// is open the window may reload its document and the clock moves on, so the flows read
// both through the context after the answer; the caller saves at once when a flow ends.

import { UserError } from './errors';
import type { Entry, Store } from './document/store-types';
import {
  awaySeconds,
  discardAway,
  heartbeat,
  lastFinishedEntry,
  resumeEntry,
  runningEntry,
  startTimer,
  stopTimer,
  stopTimerAt,
} from './timer';

export type AwayAnswer = 'keep' | 'discard';

export interface TimerFlowContext {
  /** The window's current document. */
  store(): Store;
  now(): number;
  /** Asks whether to keep that many seconds of away time; closing the question without a choice answers 'keep'. */
  askAboutAway(awaySeconds: number): Promise<AwayAnswer>;
}

/** Asks about pending away time, if any, and cuts it out of the running entry on 'discard'. */
async function resolveAway(context: TimerFlowContext): Promise<void> {
  const seconds = awaySeconds(context.store());
  if (seconds <= 0) return;
  if ((await context.askAboutAway(seconds)) === 'discard') discardAway(context.store(), context.now());
}

export async function startFlow(context: TimerFlowContext, projectId: string): Promise<Entry> {
  await resolveAway(context);
  const store = context.store();
  const now = context.now();
  const entry = startTimer(store, projectId, now);
  heartbeat(store, now);
  return entry;
}

export async function stopFlow(context: TimerFlowContext): Promise<void> {
  await resolveAway(context);
  stopTimer(context.store(), context.now());
}

export async function resumeFlow(context: TimerFlowContext, entry: Entry): Promise<Entry | undefined> {
  await resolveAway(context);
  const store = context.store();
  const now = context.now();
  const resumed = resumeEntry(store, entry, now);
  heartbeat(store, now);
  return resumed;
}

/** Ends the running entry at the chosen time, never later than now; no away question. */
export function stopAtFlow(context: TimerFlowContext, time: number): void {
  stopTimerAt(context.store(), Math.min(time, context.now()));
}

export interface ShortcutContext extends TimerFlowContext {
  /** The away question is open in this window. */
  isAsking(): boolean;
  /** Brings the main window to the front. */
  showMain(): void;
}

/**
 * The global shortcut stops the running entry or resumes the last finished one.
 * Answers whether the document changed; without any finished entry it raises the hint.
 */
export async function shortcutFlow(context: ShortcutContext): Promise<boolean> {
  if (context.isAsking()) {
    context.showMain();
    return false;
  }
  const store = context.store();
  if (awaySeconds(store) > 0) context.showMain();
  if (runningEntry(store)) {
    await stopFlow(context);
    return true;
  }
  const last = lastFinishedEntry(store);
  if (!last) throw new UserError('Start a project once; the shortcut resumes your last entry.');
  await resumeFlow(context, last);
  return true;
}
