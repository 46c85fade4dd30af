// The window's single user-interface state: the document the views read and change,
// and the ways to save it. Views change `ui.store` in place, then call `ui.save()`.

import { invoke, listen, windowLabel, type WindowLabel } from '../core/host';
import { defaultStore, type Store } from '../core/store';
import { windowBackend } from '../core/store-backend';
import { toStoredText } from '../core/stored-text';
import { StoreSync } from '../core/sync';
import { applyAppearance } from './appearance';

/** A start-up repair of the loaded document; returns whether it changed anything. */
export type StoreRepair = (store: Store) => boolean;

/** How long typing must pause before a debounced save writes. */
const typingPause = 250;

export class UiState {
  /** The current document; the default one until loading succeeds. */
  store: Store = $state(defaultStore());
  /** The document is loaded: views are shown only when true. */
  ready = $state(false);
  /** Text of the last failed save, cleared by the next success. */
  saveError = $state('');
  /** Text of the failed load; while set, the load-error page is shown. */
  loadError = $state('');

  readonly label: WindowLabel = windowLabel();
  readonly sync: StoreSync;

  readonly #backend = windowBackend();
  readonly #repairs: readonly StoreRepair[];
  #pendingSave: ReturnType<typeof setTimeout> | undefined;
  #starting: Promise<void> | undefined;

  constructor(repairs: readonly StoreRepair[] = []) {
    this.#repairs = repairs;
    this.sync = new StoreSync({
      backend: this.#backend,
      current: () => $state.snapshot(this.store) as Store,
      replaceCurrent: (store) => this.#show(store),
      storedText: () => toStoredText(this.store),
      reportFailure: (text) => (this.saveError = text),
      onSuccess: () => (this.saveError = ''),
    });
  }

  /** Starts the window's interface; does nothing while starting or once started. */
  init(): Promise<void> {
    if (this.ready) return Promise.resolve();
    this.#starting ??= this.#start().finally(() => (this.#starting = undefined));
    return this.#starting;
  }

  async #start(): Promise<void> {
    try {
      await this.sync.load();
    } catch (failure) {
      this.loadError = failure instanceof Error ? failure.message : String(failure);
      return;
    }
    this.loadError = '';
    // Every repair runs, whatever the others did.
    const repaired = this.#repairs.map((repair) => repair(this.store)).includes(true);
    if (repaired) this.save();
    this.ready = true;
    this.#backend.watch(() => void this.reload());
    listen('quit-requested', () => void this.#quit());
    applyAppearance(this.store.settings.appearance);
  }

  /** Saves the changed document: at once for discrete actions, else once typing pauses. */
  save(immediate = false): void {
    this.#cancelPendingSave();
    this.sync.touch();
    if (immediate) {
      void this.sync.save();
      return;
    }
    this.#pendingSave = setTimeout(() => {
      this.#pendingSave = undefined;
      void this.sync.save();
    }, typingPause);
  }

  /** Marks the document changed before a long step that saves when it ends. */
  touch(): void {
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
    this.store = store;
    applyAppearance(store.settings.appearance);
  }

  #cancelPendingSave(): void {
    clearTimeout(this.#pendingSave);
    this.#pendingSave = undefined;
  }

  /** The host waits for every window's answer before it exits; a failed save must not hold it up. */
  async #quit(): Promise<void> {
    await this.flush();
    await invoke('quit_ready').catch(() => undefined);
  }
}

/** This window's interface state. */
export const ui = new UiState();
