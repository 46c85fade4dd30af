// The window's activity: the tracker fed every 30 seconds (main window only), what it makes
// of the log (untracked time and project suggestions) and the reminders built on them.
// Views watch `revision` to recompute what they show from the log.

import { activityBackend, type ActivityBackend } from '../../platform/activity-backend';
import { addIdleAway } from '../../core/activity/idle';
import { SpanWriter, withOpenSpan } from '../../core/activity/log';
import {
  dismissNudge,
  publishNudge,
  receiveNudge,
  refreshReminders,
  startFromNudge,
  type ReminderState,
} from '../../core/activity/reminders';
import { LEARNING_PERIOD_MS, ProjectSuggester, usableProject } from '../../core/activity/suggester';
import { ActivityTracker } from '../../core/activity/tracker';
import {
  addUntracked,
  hideUntracked,
  untrackedIntervals,
  untrackedItems,
  untrackedWindow,
  type UntrackedItem,
} from '../../core/activity/untracked';
import { hasHost, invoke } from '../../platform/host';
import type { ActivitySpan, ActivitySupport } from '../../core/host-commands';
import { followNudge as followPublishedNudge, sendNudge, watchNudge } from '../panel/nudge';
import { ui } from './ui.svelte';

const SAMPLE_PERIOD_MS = 30_000;
/** A built suggester serves this long before it learns anew. */
const SUGGESTER_LIFETIME_MS = 600_000;

/** The desktop's notification service is the permission: without one nothing can be shown. */
async function showNotification(title: string, body: string): Promise<void> {
  if (await invoke('notification_allowed')) await invoke('notification_show', { title, body });
}

export class ActivityState {
  /** What this desktop shares, once the monitor has asked. */
  support: ActivitySupport | undefined = $state();
  /** Moves on at every sample and after every change of what the log means. */
  revision = $state(0);
  /** The nudge: decided here in the main window, followed in the tray panel. */
  reminders: ReminderState = $state({ state: undefined, dismissedSince: undefined, published: undefined });
  tracker: ActivityTracker | undefined;

  #backend: ActivityBackend | undefined;
  #writer: SpanWriter | undefined;
  #suggester: { suggester: ProjectSuggester; builtAt: number } | undefined;
  #started = false;

  #source(): ActivityBackend {
    return (this.#backend ??= activityBackend());
  }

  /**
   * Starts sampling in the main window: at once, then every 30 seconds. Idle time while
   * a timer runs becomes away time; the reminders follow each sample. Runs only once.
   */
  async startMonitor(): Promise<void> {
    if (this.#started) return;
    this.#started = true;
    const backend = this.#source();
    this.support = await backend.support().catch(() => undefined);
    const writer = (this.#writer = new SpanWriter((spans) => backend.append(spans)));
    const tracker = new ActivityTracker({
      now: () => Date.now(),
      write: (spans) => void writer.write(spans),
      settings: () => ui.store.settings,
    });
    tracker.onIdleEnded = (period) => {
      ui.edit((store) => addIdleAway(store, period));
    };
    this.tracker = tracker;

    // The main window decides the nudge, and it begins without one.
    watchNudge((text) => receiveNudge(this.reminders, text));
    publishNudge(this.reminders, undefined, sendNudge);

    const cycle = async () => {
      let sample;
      try {
        sample = await backend.sample();
      } catch {
        return; // a failed sample skips the cycle
      }
      tracker.tick(sample);
      this.revision += 1;
      // A failure skips the rest of this cycle; the next one tries again.
      await this.#refreshReminders(tracker).catch(() => undefined);
    };
    void cycle();
    setInterval(cycle, SAMPLE_PERIOD_MS);
    window.addEventListener('pagehide', () => tracker.flush());
  }

  /** In the tray panel: the nudge as the main window publishes it. */
  followNudge(): () => void {
    return followPublishedNudge((nudge) => (this.reminders.state = nudge));
  }

  /** The logged activity of the range with what the tracker has not written yet; none when the log can't be read. */
  async spans(from: number, to: number): Promise<ActivitySpan[]> {
    const read = await this.#source()
      .read(from, to)
      .catch(() => []);
    return withOpenSpan(read, this.tracker?.openSpan(), from, to);
  }

  /** The usable project the activity of the range points to. */
  async suggestion(from: number, to: number): Promise<string | undefined> {
    if (to <= from) return undefined;
    const [suggester, spans] = await Promise.all([this.#currentSuggester(Date.now()), this.spans(from, to)]);
    return usableProject(ui.store, suggester.suggest(spans));
  }

  /** The untracked items of the range, newest first. */
  async untracked(from: number, to: number): Promise<UntrackedItem[]> {
    const now = Date.now();
    const window = untrackedWindow(from, to, now);
    if (!window) return [];
    const spans = await this.spans(window.start, window.end);
    const intervals = untrackedIntervals(ui.store, spans, window, now);
    if (intervals.length === 0) return [];
    const suggester = await this.#currentSuggester(now);
    return untrackedItems(ui.store, spans, intervals, (inside) => suggester.suggest(inside));
  }

  addUntracked(item: UntrackedItem, projectId: string): void {
    ui.edit((store) => addUntracked(store, item, projectId));
    this.#suggester = undefined;
    this.revision += 1;
  }

  hideUntracked(item: UntrackedItem): void {
    ui.edit((store) => hideUntracked(store, item, Date.now()));
    this.revision += 1;
  }

  /** Deletes the whole log; what was not written yet goes too, so that none of it comes back. */
  async deleteHistory(): Promise<void> {
    this.tracker?.forget();
    this.#writer?.drop();
    await this.#source().clear();
    this.#suggester = undefined;
    this.revision += 1;
  }

  dismissNudge(): void {
    dismissNudge(this.reminders, sendNudge);
  }

  startFromNudge(projectId: string): void {
    ui.edit((store) => startFromNudge(this.reminders, store, projectId, Date.now(), sendNudge));
  }

  async #currentSuggester(now: number): Promise<ProjectSuggester> {
    if (this.#suggester && now - this.#suggester.builtAt < SUGGESTER_LIFETIME_MS) return this.#suggester.suggester;
    const spans = await this.spans(now - LEARNING_PERIOD_MS, now);
    const suggester = ProjectSuggester.build(ui.store, spans, now);
    this.#suggester = { suggester, builtAt: now };
    return suggester;
  }

  #refreshReminders(tracker: ActivityTracker): Promise<void> {
    return refreshReminders({
      now: Date.now(),
      store: () => ui.store,
      reminders: this.reminders,
      presence: tracker,
      suggestion: (from, to) => this.suggestion(from, to),
      untrackedMs: async (from, to) =>
        (await this.untracked(from, to)).reduce((total, item) => total + item.interval.end - item.interval.start, 0),
      send: sendNudge,
      save: () => ui.save(true),
      canNotify: hasHost(),
      notify: showNotification,
    });
  }
}

/** This window's activity. */
export const activity = new ActivityState();
