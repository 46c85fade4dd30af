// @vitest-environment jsdom
import { afterEach, expect, it } from 'vitest';
import { parseNudge, type Nudge } from '../../core/activity/reminders';
import { installFakeHost, uninstallFakeHost } from '../../platform/fake-host';
import { followNudge } from './nudge';

afterEach(() => {
  uninstallFakeHost();
});

it.each([
  [null, undefined],
  ['null', undefined],
  ['{}', undefined],
  ['not json', undefined],
  ['"text"', undefined],
  ['{"projectId":"P"}', undefined],
  ['{"suggested":"S"}', { suggested: 'S' }],
  ['{"since":1000,"projectId":"P","suggested":"S"}', { since: 1000, projectId: 'P', suggested: 'S' }],
  ['{"since":"9:00","suggested":7}', undefined],
])('reads %j as %j', (text, nudge) => {
  expect(parseNudge(text)).toEqual(nudge);
});

/** Lets the host's answers arrive. */
const settle = () => new Promise((resolve) => setTimeout(resolve));

/** A host whose answer to get_nudge waits until `answer` is called. */
function installHost() {
  let answer!: (text: string | null) => void;
  const asked = new Promise<string | null>((resolve) => (answer = resolve));
  const host = installFakeHost({ get_nudge: () => asked }, { label: 'panel' });
  return { answer, emit: (text: string | null) => host.emit('nudge-changed', text) };
}

it('follows the current nudge and then every change', async () => {
  const host = installHost();
  const seen: (Nudge | undefined)[] = [];
  followNudge((nudge) => seen.push(nudge));
  host.answer('{"suggested":"A"}');
  await settle();
  host.emit('{"suggested":"B"}');
  host.emit(null);
  expect(seen).toEqual([{ suggested: 'A' }, { suggested: 'B' }, undefined]);
});

it('keeps a change that arrives before the answer to the first question', async () => {
  const host = installHost();
  const seen: (Nudge | undefined)[] = [];
  followNudge((nudge) => seen.push(nudge));
  host.emit('{"suggested":"B"}');
  host.answer('{"suggested":"A"}');
  await settle();
  expect(seen).toEqual([{ suggested: 'B' }]);
});
