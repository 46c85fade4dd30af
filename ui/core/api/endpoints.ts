// The local API's three routes, answered from the window's document: what the timer is
// doing, start it for a client and project named by another program, and stop it. Other
// programs cannot answer the away question, so while it waits they are turned away.

import type { Store } from '../document/store-types';
import { awayIntervals, heartbeat, runningEntry, startTimer, stopTimer } from '../timer';

/** A request the host accepted (its method, the target as received, the body text). */
export interface ApiRequest {
  method: string;
  path: string;
  body: string;
}

/** The answer: an HTTP status and a JSON value for the body. */
export interface ApiReply {
  status: number;
  body: unknown;
}

/** The reply, and whether the document changed and must be saved at once. */
export interface ApiOutcome {
  reply: ApiReply;
  changed: boolean;
}

/** The body of every successful reply. */
export type TimerState =
  | { running: false }
  | { running: true; client: string; project: string; notes: string; start: string };

const routes: Readonly<Record<string, string>> = {
  '/v1/timer': 'GET',
  '/v1/timer/start': 'POST',
  '/v1/timer/stop': 'POST',
};

const awayMessage =
  'The running timer has away time to keep or discard. Answer the question in Ombravel, then try again.';

/** An error reply: a code for programs and a sentence for people. */
export function errorReply(status: number, error: string, message: string): ApiReply {
  return { status, body: { error, message } };
}

const unchanged = (reply: ApiReply): ApiOutcome => ({ reply, changed: false });

export function handleApiRequest(store: Store, request: ApiRequest, now: number): ApiOutcome {
  const path = request.path.split('?', 1)[0];
  const method = routes[path];
  if (method === undefined) return unchanged(errorReply(404, 'not_found', `There is nothing at ${path}.`));
  if (request.method.toUpperCase() !== method) {
    return unchanged(errorReply(405, 'method_not_allowed', `${path} takes ${method}.`));
  }
  if (path === '/v1/timer') return unchanged({ status: 200, body: timerState(store) });
  if (path === '/v1/timer/stop') return stop(store, now);
  return start(store, request.body, now);
}

/** What the timer is doing; names of a project or client that no longer exist are empty. */
export function timerState(store: Store): TimerState {
  const entry = runningEntry(store);
  if (!entry) return { running: false };
  const project = store.projects.find((candidate) => candidate.id === entry.projectId);
  const client = project && store.clients.find((candidate) => candidate.id === project.clientId);
  return {
    running: true,
    client: client?.name ?? '',
    project: project?.name ?? '',
    notes: entry.notes,
    start: utcSeconds(entry.start),
  };
}

/** "2025-03-04T09:05:00Z": the milliseconds are cut off, so a start never reads later than it was. */
export function utcSeconds(time: number): string {
  return new Date(Math.floor(time / 1000) * 1000).toISOString().replace(/\.000Z$/, 'Z');
}

/**
 * Records the heartbeat first, so that a gap the main window has not noticed yet becomes
 * away time too. Answers the refusal while away time waits, and whether the beat changed
 * the document (which must then be saved even though the request is refused).
 */
function awayCheck(store: Store, now: number): { refusal?: ApiOutcome; beat: boolean } {
  const beat = heartbeat(store, now);
  if (awayIntervals(store).length === 0) return { beat };
  return { refusal: { reply: errorReply(409, 'needs_answer', awayMessage), changed: beat }, beat };
}

function stop(store: Store, now: number): ApiOutcome {
  const { refusal, beat } = awayCheck(store, now);
  if (refusal) return refusal;
  const running = runningEntry(store) !== undefined;
  if (running) stopTimer(store, now);
  // Without a running entry the beat can still have dropped a timer record left behind.
  return { reply: { status: 200, body: timerState(store) }, changed: running || beat };
}

function start(store: Store, body: string, now: number): ApiOutcome {
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return unchanged(errorReply(400, 'bad_request', 'The body must be JSON.'));
  }
  const client = member(parsed, 'client');
  const project = member(parsed, 'project');
  if (typeof client !== 'string' || typeof project !== 'string' || client.trim() === '' || project.trim() === '') {
    return unchanged(errorReply(400, 'bad_request', 'Give "client" and "project" as text.'));
  }
  const notes = member(parsed, 'notes');
  if (notes !== undefined && typeof notes !== 'string') return unchanged(errorReply(400, 'bad_request', '"notes" must be text.'));

  const projectId = findOpenProject(store, client, project);
  if (projectId === undefined) {
    const message = `Ombravel has no open project "${project.trim()}" for the client "${client.trim()}". Add it in Ombravel first.`;
    return unchanged(errorReply(404, 'unknown_project', message));
  }
  const { refusal } = awayCheck(store, now);
  if (refusal) return refusal;
  startTimer(store, projectId, now, notes ?? '');
  heartbeat(store, now);
  return { reply: { status: 200, body: timerState(store) }, changed: true };
}

/**
 * A member of a JSON object; anything else counts as an object without members. A member
 * given as null is present, so it is returned as null rather than as missing.
 */
function member(value: unknown, name: string): unknown {
  if (typeof value !== 'object' || value === null || !Object.hasOwn(value, name)) return undefined;
  return (value as Record<string, unknown>)[name];
}

/** Names match however they are composed, spaced at the ends or cased. */
export function nameKey(name: string): string {
  return name.normalize('NFC').trim().toLowerCase();
}

/** The first open project of that name under any client of that name, in document order. */
function findOpenProject(store: Store, clientName: string, projectName: string): string | undefined {
  const clientKey = nameKey(clientName);
  const projectKey = nameKey(projectName);
  const clients = new Set(store.clients.filter((client) => nameKey(client.name) === clientKey).map((client) => client.id));
  return store.projects.find(
    (project) => !project.isArchived && clients.has(project.clientId) && nameKey(project.name) === projectKey,
  )?.id;
}
