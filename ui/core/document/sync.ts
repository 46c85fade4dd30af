// Keeps one window's copy of the document in step with the stored one: loads it,
// writes every change back whole with the revision it was based on, merges when
// another window wrote in between, and retries failed writes.

import { messageOf, UserError } from '../errors';
import { mergeStores } from './merge';
import { DamagedStoreError, defaultStore, normaliseStore, normaliseTimer, type Normalising } from './store';
import { isStaleWrite, type StoreBackend } from './backend';
import type { Store, Timer } from './store-types';
import { sameValue, timerFieldAt, withTimer } from './stored-text';

export interface StoreSyncOptions {
  backend: StoreBackend;
  /** The current document as plain data; read only. */
  current(): Store;
  /** Makes `store` the current document. */
  replaceCurrent(store: Store): void;
  /** The stored text of the current document. */
  storedText(): string;
  /** Shows the text of a failed operation. */
  reportFailure(text: string): void;
  /** Runs after every operation that succeeded. */
  onSuccess(): void;
}

const firstRetryDelay = 5_000;
const longestRetryDelay = 60_000;
const saveAttempts = 3;

/**
 * The document a stored text holds; empty text is a first start. `found` learns whether
 * the text lacked anything. A text that can't be opened fails with the sentence to show.
 */
export function storeFromText(json: string, found: Normalising = { changed: false }): Store {
  // A blank file is a first run too (the host refuses one that sits beside backups).
  if (json.trim() === '') {
    found.changed = true;
    return defaultStore();
  }
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch (failure) {
    throw new DamagedStoreError(messageOf(failure));
  }
  const version = (value as { version?: unknown } | null)?.version;
  if (typeof version === 'number' && version > 1) {
    throw new UserError('This data was saved by a newer version of Ombravel. Update Ombravel to open it.');
  }
  return normaliseStore(value, Date.now(), found);
}

/**
 * The timer of `next` when it differs from `previous` in nothing else: the main window
 * rewrites the heartbeat every minute while a timer runs, and the other window then reads
 * that record alone instead of the whole document. Undefined when anything else changed.
 */
function changedTimer(previous: string, next: string): Timer | undefined {
  const at = timerFieldAt(next);
  if (at < 0 || timerFieldAt(previous) !== at || previous.slice(0, at) !== next.slice(0, at)) return undefined;
  return storedTimer(next);
}

/** The timer of a stored text whose last field it is. */
function storedTimer(text: string): Timer | undefined {
  const at = timerFieldAt(text);
  if (at < 0) return undefined;
  const { timer } = JSON.parse(`{${text.slice(at)}`) as { timer: unknown };
  return typeof timer === 'object' && timer !== null && !Array.isArray(timer) ? normaliseTimer(timer as Record<string, unknown>) : undefined;
}

export class StoreSync {
  /** Revision of the stored text the local copy is based on. */
  rev = 0;
  /** The stored text last read or written: the common base of local and remote changes. */
  lastSaved = '';
  /** A load has succeeded at least once; nothing is written before. */
  loaded = false;
  /** The local document may hold changes that are not stored. */
  dirty = false;
  /** Some of those changes are outside the timer's record, so the whole document is written. */
  #wholeChanged = false;

  #queue: Promise<unknown> = Promise.resolve();
  #retryDelay = firstRetryDelay;
  #retryWaiting = false;

  readonly #options: StoreSyncOptions;

  constructor(options: StoreSyncOptions) {
    this.#options = options;
  }

  /**
   * Reads the document, then writes it back at once if normalising changed it (a stored
   * text that needs nothing is not written again). Fails when it can't be read.
   */
  async load(): Promise<void> {
    const found: Normalising = { changed: false };
    await this.#enqueue(() => this.#pull(found), false);
    if (!found.changed) return;
    this.#wholeChanged = true;
    void this.save();
  }

  /** Re-reads the stored document, merging and writing local changes if there are any. */
  reload(): Promise<void> {
    return this.#enqueue(async () => {
      await this.#pull();
      if (this.dirty) await this.#push(true);
    }).catch(() => undefined);
  }

  /** Marks the document as changed without writing yet, so that a reload merges rather than discards. */
  touch(): void {
    this.dirty = true;
    this.#wholeChanged = true;
  }

  /** As `touch`, for a change of the timer's record alone: the next write then rewrites only that record's text. */
  touchTimer(): void {
    this.dirty = true;
  }

  /** Writes the document, merging with another window's writes. Failures are reported, not thrown. */
  save(): Promise<void> {
    return this.write().catch(() => undefined);
  }

  /** As `save`, and fails too, with the sentence the failure was reported with. */
  write(): Promise<void> {
    this.dirty = true;
    return this.#enqueue(() => this.#push(true));
  }

  /** Writes the document over whatever is stored, without merging. Failures are reported and thrown. */
  replace(): Promise<void> {
    this.touch();
    return this.#enqueue(() => this.#push(false));
  }

  /**
   * Runs `operation` after every earlier one has finished. Success resets the retry
   * delay; a failure is reported and a retry scheduled, unless `reported` is false.
   */
  #enqueue(operation: () => Promise<void>, reported = true): Promise<void> {
    const run = async () => {
      try {
        await operation();
      } catch (failure) {
        if (reported) {
          this.#options.reportFailure(messageOf(failure));
          this.#retryLater();
        }
        throw failure;
      }
      this.#retryDelay = firstRetryDelay;
      this.#options.onSuccess();
    };
    const done = this.#queue.then(run);
    this.#queue = done.catch(() => undefined);
    return done;
  }

  async #read(): Promise<{ rev: number; json: string }> {
    try {
      return await this.#options.backend.load();
    } catch (failure) {
      throw new UserError(`Couldn't read your data: ${messageOf(failure)}`);
    }
  }

  /** Takes in the stored document, merged with local changes when there are any. */
  async #pull(found?: Normalising): Promise<void> {
    const { rev, json } = await this.#read();
    // An unchanged text was checked when it was first read or written.
    if (this.loaded && json === this.lastSaved) {
      this.rev = rev;
      return;
    }
    const timer = this.loaded && !this.dirty ? changedTimer(this.lastSaved, json) : undefined;
    if (timer) {
      this.rev = rev;
      this.#options.replaceCurrent({ ...this.#options.current(), timer });
      this.lastSaved = json;
      return;
    }
    const remote = storeFromText(json, found);
    this.rev = rev;
    this.loaded = true;

    if (this.dirty && this.lastSaved !== '') {
      const base = normaliseStore(JSON.parse(this.lastSaved));
      this.#options.replaceCurrent(mergeStores(base, this.#options.current(), remote));
    } else {
      this.#options.replaceCurrent(remote);
    }
    this.lastSaved = json;
  }

  /** Writes the current document; on "stale", catches up with the stored one and tries again. */
  async #push(merging: boolean): Promise<void> {
    if (!this.loaded) throw new Error("Couldn't save: your data hasn't been read yet.");
    for (let attempt = 0; attempt < saveAttempts; attempt++) {
      // Cleared before the text is taken: a change made while the write waits marks it again.
      this.dirty = false;
      const whole = this.#wholeChanged;
      this.#wholeChanged = false;
      const timer = this.#options.current().timer;
      const spliced = whole ? undefined : withTimer(this.lastSaved, timer);
      const text = spliced ?? this.#options.storedText();
      if (text === this.lastSaved) return;
      // Away time shows in both windows; a heartbeat alone nowhere.
      const heartbeatOnly = spliced !== undefined && sameValue(storedTimer(this.lastSaved)?.away, timer?.away);
      try {
        this.rev = await this.#options.backend.save(text, this.rev, heartbeatOnly);
        this.lastSaved = text;
        return;
      } catch (failure) {
        this.dirty = true;
        this.#wholeChanged ||= whole;
        if (!isStaleWrite(failure)) throw new Error(`Couldn't save: ${messageOf(failure)}`);
      }
      if (merging) await this.#pull();
      else this.rev = (await this.#read()).rev;
    }
    throw new Error("Couldn't save: another window kept saving. Try again.");
  }

  /** Schedules a save after 5, 10, 20, 40, then every 60 seconds while changes remain unwritten. */
  #retryLater(): void {
    if (!this.loaded || !this.dirty || this.#retryWaiting) return;
    this.#retryWaiting = true;
    const delay = this.#retryDelay;
    this.#retryDelay = Math.min(delay * 2, longestRetryDelay);
    setTimeout(() => {
      this.#retryWaiting = false;
      void this.save();
    }, delay);
  }
}
