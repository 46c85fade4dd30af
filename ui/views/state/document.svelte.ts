// The window's document: what the views read, and the one way they change it:
// `ui.edit(change)` runs a change of the document from core, then saves.
//
// The document is plain data, not deeply reactive: tens of thousands of entries would
// otherwise cost a signal per field. Whatever reads `ui.store` follows its version, which
// every save, touch and replacement moves on (a new heartbeat alone, shown nowhere, does
// not). Records change in place, so a view that keeps one in a derived value or a prop
// shows `ui.snapshot(record)`, a copy made at each version.

import { flushSync } from 'svelte';
import { messageOf, UserError } from '../../core/errors';
import { invoke, listen, windowLabel } from '../../platform/host';
import type { WindowLabel } from '../../core/host-commands';
import { defaultStore } from '../../core/document/store';
import { windowBackend } from '../../platform/store-backend';
import { storeFields, type Entry, type Store } from '../../core/document/store-types';
import { sameValue, toStoredText } from '../../core/document/stored-text';
import { StoreSync } from '../../core/document/sync';
import { runningEntry } from '../../core/timer';
import { applyAppearance } from '../appearance';

/** A start-up repair of the loaded document; returns whether it changed anything. */
export type StoreRepair = (store: Store) => boolean;

/** How long typing must pause before a debounced save writes. */
const typingPause = 250;

/** The document of a window; `opened` runs once the document is first shown. */
export abstract class WindowDocument {
  // Plain, not a signal: views follow `#version` alone.
  #store: Store = defaultStore();
  /** Moves on with every change of the document; reading `store` depends on it. */
  #version = $state(0);
  #running = $derived(runningEntry(this.store));
  #ready = $state(false);
  #saveError = $state('');
  #loadError = $state('');

  readonly label: WindowLabel = windowLabel();
  readonly sync: StoreSync;

  readonly #backend = windowBackend();
  readonly #repairs: readonly StoreRepair[];
  #pendingSave: ReturnType<typeof setTimeout> | undefined;
  #starting: Promise<void> | undefined;
  #answersQuit = false;
  readonly #afterSaves = new Set<() => void>();

  constructor(repairs: readonly StoreRepair[] = []) {
    this.#repairs = repairs;
    this.sync = new StoreSync({
      backend: this.#backend,
      current: () => this.#store,
      replaceCurrent: (store) => this.#show(store),
      storedText: () => toStoredText(this.#store),
      reportFailure: (text) => (this.#saveError = text),
      onSuccess: () => {
        this.#saveError = '';
        for (const listener of this.#afterSaves) listener();
      },
    });
  }

  /** Moves on with every change the views show; a new heartbeat alone leaves it. */
  get version(): number {
    return this.#version;
  }

  /** The document is loaded: views are shown only when true. */
  get ready(): boolean {
    return this.#ready;
  }

  /** Text of the last failed save, cleared by the next success. */
  get saveError(): string {
    return this.#saveError;
  }

  /** Text of the failed load; while set, the load-error page is shown. */
  get loadError(): string {
    return this.#loadError;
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
      this.#loadError = '';
      this.#ready = true;
      // The views draw the document now: one they can't draw is one that can't be opened.
      flushSync();
    } catch (failure) {
      this.#ready = false;
      this.#loadError = failure instanceof UserError ? failure.message : `Couldn't open your data: ${messageOf(failure)}`;
      return;
    }
    this.#backend.watch(() => void this.reload());
    this.opened();
  }

  /** What the window starts once its document shows. */
  protected abstract opened(): void;

  /**
   * Runs the change on the document and saves it: at once, or once typing pauses with
   * `typing`. A change that answers false changed nothing, and nothing is saved.
   */
  edit<T>(change: (store: Store) => T, { typing = false } = {}): T {
    const result = change(this.#store);
    if (result !== false) this.save(!typing);
    return result;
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

/** Whether the two documents hold the same records and sections, the timer aside. */
function sameRecords(a: Store, b: Store): boolean {
  return storeFields.every((field) => field === 'timer' || a[field as keyof Store] === b[field as keyof Store]);
}
