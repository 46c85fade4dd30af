// The window's single user-interface state: the document the views read and change,
// and the ways to save it. Views change `ui.store` in place, then call `ui.save()`.
//
// The document is plain data, not deeply reactive: tens of thousands of entries would
// otherwise cost a signal per field. Whatever reads `ui.store` follows its version, which
// every save, touch and replacement moves on (a new heartbeat alone, shown nowhere, does
// not). Records change in place, so a view that keeps one in a derived value or a prop
// shows `ui.snapshot(record)`, a copy made at each version.

import { flushSync } from 'svelte';
import { UserError } from '../core/errors';
import { invoke, listen, windowLabel, type WindowLabel } from '../core/host';
import { backfillBillTo } from '../core/invoices/snapshots';
import { defaultStore } from '../core/store';
import { windowBackend } from '../core/store-backend';
import { storeFields, type Entry, type Store } from '../core/store-types';
import { sameValue, toStoredText } from '../core/stored-text';
import { StoreSync } from '../core/sync';
import { repairRunning, runningEntry } from '../core/timer';
import type { AwayAnswer } from '../core/timer-flows';
import { applyAppearance } from './appearance';

/** A start-up repair of the loaded document; returns whether it changed anything. */
export type StoreRepair = (store: Store) => boolean;

export type Section = 'timesheet' | 'clients' | 'projects' | 'invoices';

export type SettingsTab = 'business' | 'invoices' | 'templates' | 'tracking' | 'permissions' | 'general';

/** The dialog over the main window's sections; without an id it creates a new record. */
export type OpenDialog =
  | { kind: 'entry'; entryId?: string; day?: number }
  | { kind: 'client'; clientId?: string }
  | { kind: 'project'; projectId?: string }
  | { kind: 'invoice'; clientId?: string };

/** How long typing must pause before a debounced save writes. */
const typingPause = 250;
const toastDuration = 3000;
const clockPeriod = 1000;

export class UiState {
  // Plain, not a signal: views follow `#version` alone.
  #store: Store = defaultStore();
  /** Moves on with every change of the document; reading `store` depends on it. */
  #version = $state(0);
  #running = $derived(runningEntry(this.store));
  /** The document is loaded: views are shown only when true. */
  ready = $state(false);
  /** Text of the last failed save, cleared by the next success. */
  saveError = $state('');
  /** Text of the failed load; while set, the load-error page is shown. */
  loadError = $state('');
  /** The current time, updated every second once ready while the window shows; running durations are shown from it. */
  now = $state(Date.now());
  /** The main window's current section. */
  section: Section = $state('timesheet');
  /** The invoice the Invoices section shows; without one, the first listed. */
  selectedInvoiceId: string | undefined = $state();
  dialog: OpenDialog | undefined = $state();
  /** The settings dialog is open, on `settingsTab`. */
  settingsOpen = $state(false);
  settingsTab: SettingsTab = $state('business');
  /** The welcome tour is open over the main window. */
  tourOpen = $state(false);
  /** Text of the toast being shown; empty when none is. */
  toast = $state('');
  /** The away time the open away question asks about; absent while none is open. */
  awayQuestion: { seconds: number } | undefined = $state();

  readonly label: WindowLabel = windowLabel();
  readonly sync: StoreSync;

  readonly #backend = windowBackend();
  readonly #repairs: readonly StoreRepair[];
  #pendingSave: ReturnType<typeof setTimeout> | undefined;
  #starting: Promise<void> | undefined;
  #toastTimer: ReturnType<typeof setTimeout> | undefined;
  #awayAnswer: Promise<AwayAnswer> | undefined;
  #answersQuit = false;
  #answerAway: ((answer: AwayAnswer) => void) | undefined;
  readonly #afterSaves = new Set<() => void>();

  constructor(repairs: readonly StoreRepair[] = []) {
    this.#repairs = repairs;
    this.sync = new StoreSync({
      backend: this.#backend,
      current: () => this.#store,
      replaceCurrent: (store) => this.#show(store),
      storedText: () => toStoredText(this.#store),
      reportFailure: (text) => (this.saveError = text),
      onSuccess: () => {
        this.saveError = '';
        for (const listener of this.#afterSaves) listener();
      },
    });
  }

  /** The current document; the default one until loading succeeds. */
  get store(): Store {
    void this.#version;
    return this.#store;
  }

  /** Shows another document, marked changed but not saved yet. */
  set store(store: Store) {
    this.#show(store);
    this.sync.touch();
  }

  /** The running entry, looked for once per version of the document. */
  get running(): Entry | undefined {
    return this.#running;
  }

  /** A copy of the record as it is at the document's current version; see the top of this file. */
  snapshot<T extends object>(record: T): T;
  snapshot<T extends object>(record: T | undefined): T | undefined;
  snapshot<T extends object>(record: T | undefined): T | undefined {
    void this.#version;
    return record && { ...record };
  }

  /** Starts the window's interface once `needed` resolves; does nothing while starting or once started. */
  init(needed: Promise<void> = Promise.resolve()): Promise<void> {
    if (this.ready) return Promise.resolve();
    if (!this.#answersQuit) {
      listen('quit-requested', () => void this.#quit());
      this.#answersQuit = true;
    }
    this.#starting ??= this.#start(needed).finally(() => (this.#starting = undefined));
    return this.#starting;
  }

  async #start(needed: Promise<void>): Promise<void> {
    await needed;
    try {
      await this.sync.load();
      // Every repair runs, whatever the others did.
      const repaired = this.#repairs.map((repair) => repair(this.store)).includes(true);
      if (repaired) this.save();
      applyAppearance(this.store.settings.appearance);
      this.loadError = '';
      this.ready = true;
      // The views draw the document now: one they can't draw is one that can't be opened.
      flushSync();
    } catch (failure) {
      this.ready = false;
      this.loadError = failure instanceof UserError ? failure.message : `Couldn't open your data: ${reasonOf(failure)}`;
      return;
    }
    this.#backend.watch(() => void this.reload());
    // Sent to the main window once a day for each reason a daily copy could not be made.
    listen('backup-failed', (text) => this.flash(text));
    this.#runClock();
  }

  /** Moves `now` on every second while the window shows; a hidden window's clock rests until it is shown again. */
  #runClock(): void {
    let ticking: ReturnType<typeof setInterval> | undefined;
    const follow = () => {
      clearInterval(ticking);
      ticking = undefined;
      if (document.visibilityState === 'hidden') return;
      this.now = Date.now();
      ticking = setInterval(() => (this.now = Date.now()), clockPeriod);
    };
    document.addEventListener('visibilitychange', follow);
    follow();
  }

  /** Shows the text as the one toast for 3 seconds; a newer toast replaces it and gets its own 3 seconds. */
  flash(text: string): void {
    clearTimeout(this.#toastTimer);
    this.toast = text;
    this.#toastTimer = setTimeout(() => (this.toast = ''), toastDuration);
  }

  /** Opens the entry dialog for the entry, or for a new entry on the day (today without one). */
  openEntryDialog(entryId: string | null, day?: number): void {
    this.dialog = entryId === null ? { kind: 'entry', day } : { kind: 'entry', entryId };
  }

  openClientDialog(clientId: string | null): void {
    this.dialog = clientId === null ? { kind: 'client' } : { kind: 'client', clientId };
  }

  openProjectDialog(projectId: string | null): void {
    this.dialog = projectId === null ? { kind: 'project' } : { kind: 'project', projectId };
  }

  /** Opens the New Invoice dialog, for the client when one is given. */
  openInvoiceDialog(clientId?: string): void {
    this.dialog = { kind: 'invoice', clientId };
  }

  closeDialog(): void {
    this.dialog = undefined;
  }

  /**
   * Asks whether to keep the away time, in this window. A flow that asks while the
   * question is open waits for the same answer rather than stacking a second question.
   */
  askAboutAway(seconds: number): Promise<AwayAnswer> {
    if (this.#awayAnswer) return this.#awayAnswer;
    this.awayQuestion = { seconds };
    this.#awayAnswer = new Promise((resolve) => (this.#answerAway = resolve));
    return this.#awayAnswer;
  }

  answerAway(answer: AwayAnswer): void {
    const resolve = this.#answerAway;
    this.#awayAnswer = undefined;
    this.#answerAway = undefined;
    this.awayQuestion = undefined;
    resolve?.(answer);
  }

  /** Saves the changed document: at once for discrete actions, else once typing pauses. */
  save(immediate = false): void {
    this.#changed();
    this.sync.touch();
    this.#write(immediate);
  }

  /** As `save(true)`, for a caller that must know: completes once written, fails with the save's sentence. */
  saveNow(): Promise<void> {
    this.#changed();
    this.sync.touch();
    this.#cancelPendingSave();
    return this.sync.write();
  }

  /**
   * Saves a new heartbeat once typing pauses. Views show no heartbeat, so they stay as they
   * are, and only the timer's record is written anew.
   */
  saveHeartbeat(): void {
    this.sync.touchTimer();
    this.#write(false);
  }

  #write(immediate: boolean): void {
    this.#cancelPendingSave();
    if (immediate) {
      void this.sync.save();
      return;
    }
    this.#pendingSave = setTimeout(() => {
      this.#pendingSave = undefined;
      void this.sync.save();
    }, typingPause);
  }

  /** Calls `listener` after every successful read or write of the document; returns the function that stops it. */
  afterSaves(listener: () => void): () => void {
    this.#afterSaves.add(listener);
    return () => this.#afterSaves.delete(listener);
  }

  /** Marks the document changed before a long step that saves when it ends. */
  touch(): void {
    this.#changed();
    this.sync.touch();
  }

  /** Saves now; completes when the save has succeeded or failed. */
  flush(): Promise<void> {
    this.#cancelPendingSave();
    return this.sync.save();
  }

  /** Makes `store` the document and writes it over what is stored; fails when the write does. */
  replace(store: Store): Promise<void> {
    this.#cancelPendingSave();
    this.#show(store);
    return this.sync.replace();
  }

  /** Re-reads the stored document (another window saved). */
  reload(): Promise<void> {
    this.#cancelPendingSave();
    return this.sync.reload();
  }

  #show(store: Store): void {
    const shown = this.#store;
    this.#store = store;
    applyAppearance(store.settings.appearance);
    // Another window's heartbeat comes as the same records with a new timer, and only away time shows of that.
    if (!sameRecords(shown, store) || !sameValue(shown.timer?.away, store.timer?.away)) this.#changed();
  }

  #changed(): void {
    this.#version += 1;
  }

  #cancelPendingSave(): void {
    clearTimeout(this.#pendingSave);
    this.#pendingSave = undefined;
  }

  /** The host waits for every window's answer before it exits; a failed save must not hold it up. */
  async #quit(): Promise<void> {
    // A window still waiting to read its document has nothing to save.
    if (this.sync.loaded) await this.flush();
    await invoke('quit_ready').catch(() => undefined);
  }
}

function reasonOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** Whether the two documents hold the same records and sections, the timer aside. */
function sameRecords(a: Store, b: Store): boolean {
  return storeFields.every((field) => field === 'timer' || a[field as keyof Store] === b[field as keyof Store]);
}

/** This window's interface state; the document shown never has two running entries, and issued invoices keep their client block. */
export const ui = new UiState([repairRunning, (store) => backfillBillTo(store) > 0]);
