import { describe, expect, it } from 'vitest';
import { entry, MINUTE, workStore } from '../fixtures/work-store';
import type { Store } from '../document/store-types';
import { handleApiRequest, timerState, utcSeconds, type ApiRequest } from './endpoints';

const NOW = Date.parse('2026-03-10T11:00:00.250Z');

const get = (path: string): ApiRequest => ({ method: 'GET', path, body: '' });
const post = (path: string, body: unknown = ''): ApiRequest => ({
  method: 'POST',
  path,
  body: typeof body === 'string' ? body : JSON.stringify(body),
});

const startBody = (client: string, project: string, notes?: string) => (notes === undefined ? { client, project } : { client, project, notes });

/** The work document, with "web" (Website, Acme) running since 09:00 UTC and a heartbeat 20 s ago. */
function runningStore(): Store {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T09:00:00Z', undefined, { id: 'run', notes: 'Homepage' })];
  store.timer = { heartbeat: NOW - 20_000, away: [] };
  return store;
}

function outcome(store: Store, request: ApiRequest) {
  return handleApiRequest(store, request, NOW);
}

describe('routes', () => {
  it.each<[ApiRequest, number, unknown]>([
    [get('/v1/timer'), 200, { running: false }],
    [get('/v1/timer?fields=all'), 200, { running: false }],
    [{ method: 'get', path: '/v1/timer', body: '' }, 200, { running: false }],
    [get('/v1/timer/'), 404, { error: 'not_found', message: 'There is nothing at /v1/timer/.' }],
    [get('/v1/timers?x=1'), 404, { error: 'not_found', message: 'There is nothing at /v1/timers.' }],
    [get('/'), 404, { error: 'not_found', message: 'There is nothing at /.' }],
    [post('/v1/timer'), 405, { error: 'method_not_allowed', message: '/v1/timer takes GET.' }],
    [get('/v1/timer/start'), 405, { error: 'method_not_allowed', message: '/v1/timer/start takes POST.' }],
    [{ method: 'DELETE', path: '/v1/timer/stop?now', body: '' }, 405, { error: 'method_not_allowed', message: '/v1/timer/stop takes POST.' }],
  ])('%j answers %i %j and changes nothing', (request, status, body) => {
    const store = workStore();
    const before = structuredClone(store);
    expect(outcome(store, request)).toEqual({ reply: { status, body }, changed: false });
    expect(store).toEqual(before);
  });

  it('GET shows the running timer, even while away time waits for an answer', () => {
    const store = runningStore();
    store.timer = { heartbeat: NOW - 20_000, away: [{ start: NOW - 40 * MINUTE, end: NOW - 20 * MINUTE }] };
    const before = structuredClone(store);
    expect(outcome(store, get('/v1/timer'))).toEqual({
      reply: {
        status: 200,
        body: { running: true, client: 'Acme', project: 'Website', notes: 'Homepage', start: '2026-03-10T09:00:00Z' },
      },
      changed: false,
    });
    expect(store).toEqual(before);
  });
});

describe('starting', () => {
  const namesMessage = 'Give "client" and "project" as text.';
  it.each<[string, unknown, string, string]>([
    ['an empty body', '', 'bad_request', 'The body must be JSON.'],
    ['broken JSON', '{"client":', 'bad_request', 'The body must be JSON.'],
    ['null', 'null', 'bad_request', namesMessage],
    ['an array', '[]', 'bad_request', namesMessage],
    ['a number', '42', 'bad_request', namesMessage],
    ['text', '"Acme"', 'bad_request', namesMessage],
    ['a client that is a number', { client: 7, project: 'Website' }, 'bad_request', namesMessage],
    ['no project', { client: 'Acme' }, 'bad_request', namesMessage],
    ['a blank client', { client: ' \t', project: 'Website' }, 'bad_request', namesMessage],
    ['notes null', { client: 'Acme', project: 'Website', notes: null }, 'bad_request', '"notes" must be text.'],
    ['notes a number', { client: 'Acme', project: 'Website', notes: 3 }, 'bad_request', '"notes" must be text.'],
    ['an archived project', startBody(' Acme ', ' Old site '), 'unknown_project', 'Ombravel has no open project "Old site" for the client "Acme". Add it in Ombravel first.'],
    ["another client's project", startBody('Beta', 'Website'), 'unknown_project', 'Ombravel has no open project "Website" for the client "Beta". Add it in Ombravel first.'],
    ['an unknown client', startBody('Initech', 'Website'), 'unknown_project', 'Ombravel has no open project "Website" for the client "Initech". Add it in Ombravel first.'],
  ])('with %s answers %s "%s" and changes nothing', (_, body, error, message) => {
    const store = runningStore();
    const before = structuredClone(store);
    const { reply, changed } = outcome(store, post('/v1/timer/start', body));
    expect(reply).toEqual({ status: error === 'bad_request' ? 400 : 404, body: { error, message } });
    expect(changed).toBe(false);
    expect(store).toEqual(before);
  });

  it.each([
    ['the stored spelling', 'Acme', 'Website', 'web'],
    ['other case and surrounding spaces', '  ACME\t', ' website ', 'web'],
    ['a decomposed accent', 'Cafe\u0301 Noir', 'Menu', 'menu'],
    ['letters beyond Latin', 'ÆRØ & SØN', 'ΣΧΈΔΙΟ', 'plan'],
    ['a project of the second client of a shared name', 'acme', 'Shop', 'shop'],
    ['the first of two equal projects in document order', 'ACME', 'Brochure', 'brochure1'],
  ])('matches %s', (_, client, project, projectId) => {
    const store = workStore();
    store.clients.push(
      { ...store.clients[0], id: 'cafe', name: 'Café Noir' },
      { ...store.clients[0], id: 'aero', name: 'ærø & søn' },
      { ...store.clients[0], id: 'acme2', name: 'acme' },
    );
    store.projects.push(
      { ...store.projects[0], id: 'menu', clientId: 'cafe', name: 'menu' },
      { ...store.projects[0], id: 'plan', clientId: 'aero', name: 'σχέδιο' },
      { ...store.projects[0], id: 'shop', clientId: 'acme2', name: 'Shop' },
      { ...store.projects[0], id: 'brochure1', clientId: 'acme2', name: 'brochure' },
      { ...store.projects[0], id: 'brochure2', clientId: 'acme', name: 'Brochure' },
    );
    const { reply, changed } = outcome(store, post('/v1/timer/start', startBody(client, project)));
    expect(reply.status).toBe(200);
    expect(changed).toBe(true);
    expect(store.entries.map((piece) => piece.projectId)).toEqual([projectId]);
  });

  it('ends the running entry and starts the named project with its notes as given, recording a heartbeat', () => {
    const store = runningStore();
    const { reply, changed } = outcome(store, post('/v1/timer/start', startBody('beta', 'logo', '  Sketches ')));
    expect(reply).toEqual({
      status: 200,
      body: { running: true, client: 'Beta', project: 'Logo', notes: '  Sketches ', start: '2026-03-10T11:00:00Z' },
    });
    expect(changed).toBe(true);
    expect(store.entries).toEqual([
      expect.objectContaining({ id: 'run', end: NOW }),
      { id: expect.any(String), projectId: 'logo', start: NOW, notes: '  Sketches ' },
    ]);
    expect(store.timer).toEqual({ heartbeat: NOW, away: [] });
  });

  it('starting the project that runs ends the entry and starts a new one', () => {
    const store = runningStore();
    outcome(store, post('/v1/timer/start', startBody('Acme', 'Website')));
    expect(store.entries.map((piece) => [piece.projectId, piece.end, piece.notes])).toEqual([
      ['web', NOW, 'Homepage'],
      ['web', undefined, ''],
    ]);
  });
});

describe('stopping', () => {
  it('ends the running entry now, whatever the body says', () => {
    const store = runningStore();
    expect(outcome(store, post('/v1/timer/stop', 'not JSON'))).toEqual({ reply: { status: 200, body: { running: false } }, changed: true });
    expect(store.entries[0].end).toBe(NOW);
    expect(store.timer).toBeUndefined();
  });

  it('with nothing running answers that and asks for no save', () => {
    const store = workStore();
    expect(outcome(store, post('/v1/timer/stop'))).toEqual({ reply: { status: 200, body: { running: false } }, changed: false });
    expect(store).toEqual(workStore());
  });

  it('with nothing running but a timer record left behind, drops the record and asks for a save', () => {
    const store = workStore();
    store.timer = { heartbeat: NOW - MINUTE, away: [] };
    expect(outcome(store, post('/v1/timer/stop'))).toEqual({ reply: { status: 200, body: { running: false } }, changed: true });
    expect(store.timer).toBeUndefined();
  });
});

describe('away time waiting for an answer', () => {
  const refusal = {
    status: 409,
    body: {
      error: 'needs_answer',
      message: 'The running timer has away time to keep or discard. Answer the question in Ombravel, then try again.',
    },
  };

  it.each([
    ['start', post('/v1/timer/start', startBody('Beta', 'Logo'))],
    ['stop', post('/v1/timer/stop')],
  ])('%s after the computer slept 25 minutes records the gap, refuses and asks to save the gap', (_, request) => {
    const store = runningStore();
    store.timer = { heartbeat: NOW - 25 * MINUTE, away: [] };
    expect(outcome(store, request)).toEqual({ reply: refusal, changed: true });
    expect(store.entries).toEqual(runningStore().entries);
    expect(store.timer).toEqual({ heartbeat: NOW, away: [{ start: NOW - 25 * MINUTE, end: NOW }] });
  });

  it.each([
    ['start', post('/v1/timer/start', startBody('Beta', 'Logo'))],
    ['stop', post('/v1/timer/stop')],
  ])('%s with away time already recorded and a recent heartbeat refuses without a change', (_, request) => {
    const store = runningStore();
    store.timer = { heartbeat: NOW - 20_000, away: [{ start: NOW - 40 * MINUTE, end: NOW - 20 * MINUTE }] };
    const before = structuredClone(store);
    expect(outcome(store, request)).toEqual({ reply: refusal, changed: false });
    expect(store).toEqual(before);
  });

  it('a heartbeat from before the running entry started is no away time', () => {
    const store = runningStore();
    store.timer = { heartbeat: store.entries[0].start - 3 * 60 * MINUTE, away: [] };
    expect(outcome(store, post('/v1/timer/stop')).reply.status).toBe(200);
  });
});

describe('timer state', () => {
  it.each([
    ['its project is gone', (store: Store) => (store.projects = []), { client: '', project: '' }],
    ['its client is gone', (store: Store) => (store.clients = []), { client: '', project: 'Website' }],
  ])('names nothing that is gone when %s', (_, remove, names) => {
    const store = runningStore();
    remove(store);
    expect(timerState(store)).toEqual({ running: true, ...names, notes: 'Homepage', start: '2026-03-10T09:00:00Z' });
  });

  it.each([
    ['2025-03-04T09:05:00.999Z', '2025-03-04T09:05:00Z'],
    ['2025-03-04T09:05:00.000Z', '2025-03-04T09:05:00Z'],
    ['1969-12-31T23:59:59.500Z', '1969-12-31T23:59:59Z'],
  ])('writes a start at %s as %s', (time, text) => {
    expect(utcSeconds(Date.parse(time))).toBe(text);
  });
});
