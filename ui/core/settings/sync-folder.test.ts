import { describe, expect, it } from 'vitest';
import { lastMergeLine, notSyncing, passphraseProblem, peerLines } from './sync-folder';

describe('the sync passphrase typed twice', () => {
  it.each([
    ['', '', 'Enter a sync passphrase.'],
    ['', 'x', 'Enter a sync passphrase.'],
    ['plum orchard', 'plum orchard ', "The two passphrases don't match."],
    ['plum orchard', 'Plum orchard', "The two passphrases don't match."],
    ['plum orchard', 'plum orchard', null],
  ])('%j then %j', (first, second, problem) => {
    expect(passphraseProblem(first, second)).toBe(problem);
  });
});

describe('the sync status', () => {
  // Noon UTC on 3 March 2026: the same day in every time zone the tests run in.
  const noon = Date.UTC(2026, 2, 3, 12, 0);
  const status = {
    ...notSyncing,
    folder: '/home/ada/Sync',
    device: 'aa',
    name: 'laptop',
    peers: [
      { device: 'bb', name: 'desktop', lastSeen: noon },
      { device: 'cc', name: 'studio', lastSeen: null },
    ],
  };

  it('names each other computer with the time of its last change', () => {
    const lines = peerLines(status, 'en-GB');
    expect(lines[0]).toMatch(/^desktop — last change .*2026.* \d{2}:\d{2}/);
    expect(lines[1]).toBe('studio — no change yet');
  });

  it('says when it last merged', () => {
    expect(lastMergeLine(status)).toBe('Not merged yet');
    expect(lastMergeLine({ ...status, lastMerged: noon }, 'en-GB')).toMatch(/^Last merged .*2026/);
  });
});
