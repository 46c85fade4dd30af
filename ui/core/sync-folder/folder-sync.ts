// The main window's side of the sync folder: takes its document's changes into this
// computer's file, merges the other computers' files into its document, and tells the
// host what the settings show. One round at a time; a request during a round runs one more.

import type { Store } from '../document/store-types';
import { readDeviceFile, unreadableFileSentence, writeDeviceFile } from './device-file';
import type { Library } from './library';
import { SyncReplica } from './replica';
import { doubleBillingSentence, type DoubleBilling } from './repairs';

/** What a round needs of the host: the folder's files and the settings' status. */
export interface FolderHost {
  status(): Promise<{ folder: string | null; device: string | null; name: string | null }>;
  readOwn(): Promise<string | null>;
  readBase(): Promise<string | null>;
  read(all: boolean): Promise<{ device: string; text: string | null }[]>;
  write(text: string): Promise<void>;
  writeBase(text: string): Promise<void>;
  merged(peers: { device: string; name: string; lastChange: number | null }[], problem: string | null): Promise<void>;
}

/** The window's document and logo. */
export interface LocalLibrary {
  read(): Promise<Library>;
  /** Makes the merged library the window's; called only when it differs from what `read` gave. */
  replace(library: Library, previous: Library): Promise<void>;
  /** The entries two computers billed at once, after every merge, for the invoices page to name. */
  billedTwice(billings: DoubleBilling[]): void;
}

/** Past this many changes in its log, this computer folds them into its snapshot, so its file stays near the library's size. */
export const COMPACT_AFTER = 2_000;

function sameStore(a: Store, b: Store): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

export class FolderSync {
  readonly #host: FolderHost;
  readonly #local: LocalLibrary;
  readonly #now: () => number;
  #replica: SyncReplica | undefined;
  /** The folder the replica belongs to; another one (or none) starts afresh. */
  #folder: string | null = null;
  #written = '';
  #baseWritten = '';
  /** The computers with a file in the folder, as far as this computer has read. */
  #devices = new Set<string>();
  /** Sentences about files the interface refused, by computer, until their next file reads. */
  #refused = new Map<string, string>();
  #running: Promise<void> | undefined;
  #again = false;

  constructor(host: FolderHost, local: LocalLibrary, now: () => number = Date.now) {
    this.#host = host;
    this.#local = local;
    this.#now = now;
  }

  /** Runs a round now, or once the running one ends; resolves when the document is merged. */
  sync(): Promise<void> {
    if (this.#running) {
      this.#again = true;
      return this.#running;
    }
    this.#running = (async () => {
      try {
        do {
          this.#again = false;
          await this.#round();
        } while (this.#again);
      } finally {
        this.#running = undefined;
      }
    })();
    return this.#running;
  }

  async #round(): Promise<void> {
    const status = await this.#host.status();
    if (status.folder !== this.#folder) this.#replica = undefined;
    this.#folder = status.folder;
    if (!status.folder || !status.device) return;
    const joining = !this.#replica;
    if (!this.#replica) this.#replica = await this.#start(status.device, status.name ?? status.device);
    const replica = this.#replica;

    const names = new Map(replica.peers().map((peer) => [peer.device, peer.name]));
    const files = [];
    for (const { device, text } of await this.#host.read(joining)) {
      this.#devices.add(device);
      if (text === null) continue;
      const read = readDeviceFile(text, { device, name: names.get(device) ?? device });
      if (read.ok) {
        files.push(read.file);
        this.#refused.delete(device);
      } else {
        this.#refused.set(device, read.problem);
      }
    }

    const local = await this.#local.read();
    const result = replica.merge(local, files, this.#now());
    for (const { device, name } of result.leftOut) this.#refused.set(device, unreadableFileSentence(name));
    if (!sameStore(result.library.store, local.store) || result.library.logo !== local.logo) {
      await this.#local.replace(result.library, local);
    }
    this.#local.billedTwice(result.doubleBilled);
    if (replica.file().log.length > COMPACT_AFTER) replica.compact([...this.#devices]);
    await this.#save(replica, result.library);
    const problems = [
      ...this.#refused.values(),
      ...result.heldBack.map((held) => held.sentence),
      ...result.doubleBilled.map((billing) => doubleBillingSentence(result.library.store, billing)),
    ];
    await this.#host.merged(this.#peersTold(replica), problems[0] ?? null);
  }

  #peersTold(replica: SyncReplica) {
    return replica.peers().map((peer) => ({ device: peer.device, name: peer.name, lastChange: peer.lastChange ?? null }));
  }

  /** The replica as this computer left it: its own file and the library it last merged; a computer joining has neither. */
  async #start(device: string, name: string): Promise<SyncReplica> {
    this.#written = (await this.#host.readOwn()) ?? '';
    const own = this.#written ? readDeviceFile(this.#written, { device, name }) : undefined;
    const baseText = own?.ok ? await this.#host.readBase() : null;
    this.#baseWritten = baseText ?? '';
    this.#devices = new Set();
    this.#refused = new Map();
    return new SyncReplica({ device, name, own: own?.ok ? own.file : undefined, base: baseText ? (JSON.parse(baseText) as Library) : undefined });
  }

  /** Writes this computer's file and its base, each only when it changed. */
  async #save(replica: SyncReplica, library: Library): Promise<void> {
    const text = writeDeviceFile(replica.file());
    if (text !== this.#written) {
      await this.#host.write(text);
      this.#written = text;
    }
    const base = JSON.stringify(library);
    if (base !== this.#baseWritten) {
      await this.#host.writeBase(base);
      this.#baseWritten = base;
    }
  }
}
