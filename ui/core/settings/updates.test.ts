import { describe, expect, it } from 'vitest';
import type { UpdateSource } from '../host-commands';
import {
  checkForUpdate,
  startUpdates,
  updateBannerText,
  updateBusy,
  updateStatusLine,
  type UpdateContext,
  type UpdateState,
} from './updates';

interface FakeOptions {
  standalone?: boolean;
  source?: UpdateSource;
  found?: { version: string; installable: boolean } | null;
  checkFails?: string;
  installFails?: string;
}

/** A host's update service that records what happened, in order, with each state shown. */
function fakeContext({ standalone = false, source = 'feed', found = null, checkFails, installFails }: FakeOptions) {
  const steps: string[] = [];
  const shown: UpdateState[] = [];
  const context: UpdateContext = {
    standalone,
    source: async () => source,
    check: async () => {
      steps.push('check');
      if (checkFails) throw new Error(checkFails);
      return found;
    },
    flush: async () => void steps.push('flush'),
    install: async () => {
      steps.push('install');
      if (installFails) throw new Error(installFails);
    },
    relaunch: async () => void steps.push('relaunch'),
    show: (state) => {
      steps.push(`show ${state.status}`);
      shown.push(state);
    },
  };
  return { context, steps, shown };
}

const newer = { version: '0.19.0', installable: true };

describe('checkForUpdate', () => {
  it.each([
    { name: 'finds nothing', options: {}, install: false, steps: ['show checking', 'check', 'show none'] },
    { name: 'finds nothing when asked to install', options: {}, install: true, steps: ['show checking', 'check', 'show none'] },
    { name: 'finds an update without installing it', options: { found: newer }, install: false, steps: ['show checking', 'check', 'show ready'] },
    {
      name: 'saves, installs and restarts with installing',
      options: { found: newer },
      install: true,
      steps: ['show checking', 'check', 'show downloading', 'flush', 'install', 'relaunch'],
    },
    {
      name: 'leaves an update the package manager owns to it',
      options: { found: { version: '0.19.0', installable: false } },
      install: true,
      steps: ['show checking', 'check', 'show ready'],
    },
    { name: 'reports a failed check', options: { checkFails: 'offline' }, install: true, steps: ['show checking', 'check', 'show error'] },
    {
      name: 'reports a refused installation and does not restart',
      options: { found: newer, installFails: "the update's signature is damaged" },
      install: true,
      steps: ['show checking', 'check', 'show downloading', 'flush', 'install', 'show error'],
    },
    { name: 'always finds nothing in a plain browser', options: { standalone: true, found: newer }, install: true, steps: ['show none'] },
    {
      name: 'never checks a copy the package manager updates',
      options: { source: 'system', found: newer },
      install: true,
      steps: ['show system'],
    },
  ] satisfies { name: string; options: FakeOptions; install: boolean; steps: string[] }[])('$name', async ({ options, install, steps }) => {
    const fake = fakeContext(options);
    await checkForUpdate(fake.context, install);
    expect(fake.steps).toEqual(steps);
  });

  it('keeps the version found and the failure text', async () => {
    const ready = fakeContext({ found: newer });
    await checkForUpdate(ready.context, false);
    expect(ready.shown.at(-1)).toEqual({ status: 'ready', version: '0.19.0', installable: true });
    const failed = fakeContext({ found: newer, installFails: 'disk full' });
    await checkForUpdate(failed.context, true);
    expect(failed.shown.at(-1)).toEqual({ status: 'error', error: 'disk full' });
  });
});

describe('startUpdates', () => {
  it.each([
    { name: 'checks when asked to', options: {}, check: true, steps: ['show checking', 'check', 'show none'] },
    { name: 'shows nothing new without checking', options: {}, check: false, steps: [] },
    { name: 'says at once that the package manager updates this copy', options: { source: 'system' }, check: false, steps: ['show system'] },
    { name: 'never checks a copy the package manager updates', options: { source: 'system' }, check: true, steps: ['show system'] },
    { name: 'asks nothing in a plain browser', options: { standalone: true, source: 'system' }, check: false, steps: [] },
  ] satisfies { name: string; options: FakeOptions; check: boolean; steps: string[] }[])('$name', async ({ options, check, steps }) => {
    const fake = fakeContext(options);
    await startUpdates(fake.context, check);
    expect(fake.steps).toEqual(steps);
  });
});

describe('update wording', () => {
  it.each<[UpdateState, string, string | undefined, boolean]>([
    [{ status: 'idle' }, 'Version 0.18.1', undefined, false],
    [{ status: 'checking' }, 'Checking…', undefined, true],
    [{ status: 'none' }, 'Ombravel 0.18.1 is up to date.', undefined, false],
    [{ status: 'ready', version: '0.19.0', installable: true }, 'Version 0.18.1', 'Ombravel 0.19.0 is ready.', false],
    [
      { status: 'ready', version: '0.19.0', installable: false },
      "Ombravel 0.19.0 is available. Update it with your system's package manager.",
      undefined,
      false,
    ],
    [{ status: 'downloading', version: '0.19.0' }, 'Installing 0.19.0…', 'Installing Ombravel 0.19.0…', true],
    [{ status: 'error', error: 'offline' }, 'Update check failed: offline', undefined, false],
    [{ status: 'system' }, "Updates for this copy of Ombravel come from your system's package manager.", undefined, false],
  ])('%j: line %j, banner %j, busy %j', (state, line, banner, busy) => {
    expect(updateStatusLine(state, '0.18.1')).toBe(line);
    expect(updateBannerText(state)).toBe(banner);
    expect(updateBusy(state)).toBe(busy);
  });
});
