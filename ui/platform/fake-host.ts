// For tests (in jsdom, and in the browser tests' page): the native program around the page,
// answering the commands of core/host-commands.ts through the same channel as the real host
// (see host.ts). Each test gives the answers it needs; a command without one fails loudly.

import { staleWrite } from '../core/document/backend';
import { HostError, messageOf, type HostErrorCode } from '../core/errors';
import type { Store } from '../core/document/store-types';
import { toStoredText } from '../core/document/stored-text';
import type { HostCommands, HostEvents, HostMessage, WindowLabel } from '../core/host-commands';

type Command = keyof HostCommands;
type Args<C extends Command> = HostCommands[C]['args'];
type Result<C extends Command> = HostCommands[C]['result'];

/** A command's answer; throwing fails the command with the error's message, as the host does. */
export type FakeAnswer<C extends Command> = (args: Args<C>, host: FakeHost) => Result<C> | Promise<Result<C>>;
export type FakeAnswers = { [C in Command]?: FakeAnswer<C> };

/** One command as the page sent it. */
export type FakeCall = { [C in Command]: { command: C; args: Args<C> } }[Command];

export interface FakeHostOptions {
  label?: WindowLabel;
  /** The store file: a document, or its text as stored (damaged, say). Without it the store commands need answers of their own. */
  store?: Store | string;
}

export interface FakeHost {
  /** The window the page is; writes to the store are announced with it. */
  label: WindowLabel;
  /** Every command sent, in order. */
  readonly calls: FakeCall[];
  /** The names of the commands sent, in order. */
  readonly commands: Command[];
  /** The arguments of each call of one command. */
  argsOf<C extends Command>(command: C): Args<C>[];
  /** The store file: its revision and text. */
  store: { rev: number; json: string };
  /** The stored document, parsed. */
  stored(): Store;
  /** What set_store does: refuses an old revision with "stale", writes, announces the write to the windows, gives the new revision. */
  writeStore(args: Args<'set_store'>): number;
  /** Sends an event to the page; false when the page has no listener for it. */
  emit<E extends keyof HostEvents>(event: E, payload: HostEvents[E]): boolean;
}

/** The commands sent since the last uninstall that had no answer. */
let unanswered: string[] = [];

/**
 * How a failed command reaches the page, as the host sends it: its code beside its sentence.
 * A handler's own failure is a command's failure ("failed") unless it carries a code.
 */
function failure(thrown: unknown, code: HostErrorCode = 'failed'): Error {
  const coded = thrown instanceof HostError ? thrown : new HostError(code, messageOf(thrown));
  return new Error(JSON.stringify({ code: coded.code, message: coded.message }));
}

function readMessage(message: HostMessage): { command: string; args: Record<string, unknown> } {
  if (typeof message === 'string') return JSON.parse(message);
  const [request, beside] = message;
  const { command, args, beside: name } = JSON.parse(request);
  return { command, args: { ...args, [name]: beside } };
}

function storeAnswers(): FakeAnswers {
  return {
    load_store: (_, host) => ({ ...host.store }),
    set_store: (args, host) => host.writeStore(args),
  };
}

/** Puts the fake host around the page, replacing any earlier one; `uninstallFakeHost` takes it away. */
export function installFakeHost(answers: FakeAnswers = {}, { label = 'main', store }: FakeHostOptions = {}): FakeHost {
  const all: FakeAnswers = { ...(store === undefined ? {} : storeAnswers()), ...answers };
  const bridge: { label: WindowLabel; emit?: (event: string, payload: unknown) => boolean } = { label };
  const host: FakeHost = {
    get label() {
      return bridge.label;
    },
    set label(label) {
      bridge.label = label;
    },
    calls: [],
    get commands() {
      return host.calls.map((call) => call.command);
    },
    argsOf: <C extends Command>(command: C) => host.calls.filter((call) => call.command === command).map((call) => call.args as Args<C>),
    store: { rev: 1, json: typeof store === 'object' ? toStoredText(store) : (store ?? '') },
    stored: () => JSON.parse(host.store.json) as Store,
    writeStore({ json, baseRev }) {
      if (baseRev !== host.store.rev) throw staleWrite();
      host.store = { rev: host.store.rev + 1, json };
      // The host tells the windows before it answers the writer.
      host.emit('store-changed', host.label);
      return host.store.rev;
    },
    emit: (event, payload) => bridge.emit?.(event, payload) ?? false,
  };

  async function postMessage(message: HostMessage): Promise<unknown> {
    const { command, args } = readMessage(message);
    const answer = all[command as Command] as FakeAnswer<Command> | undefined;
    if (!answer) {
      unanswered.push(command);
      throw failure(`The fake host has no answer for ${command}`, 'argument');
    }
    host.calls.push({ command, args } as FakeCall);
    try {
      return await answer(args as never, host);
    } catch (thrown) {
      throw failure(thrown);
    }
  }

  window.__ombravel = bridge;
  window.webkit = { messageHandlers: { ombravel: { postMessage } } };
  return host;
}

/**
 * Takes the fake host away, leaving the page as in a plain browser (for afterEach). Fails
 * the test when the page sent a command the test gave no answer for.
 */
export function uninstallFakeHost(): void {
  delete window.__ombravel;
  delete window.webkit;
  const missing = [...new Set(unanswered)];
  unanswered = [];
  if (missing.length > 0) throw new Error(`The page sent commands the fake host had no answer for: ${missing.join(', ')}`);
}
