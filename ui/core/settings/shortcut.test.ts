import { describe, expect, it } from 'vitest';
import { applyShortcut, type ShortcutHost } from './shortcut';

/** A host that records the calls and refuses to enable while another program holds the keys. */
function fakeHost(taken = false) {
  const calls: string[] = [];
  const host: ShortcutHost = {
    enable: async () => {
      calls.push('enable');
      if (taken) throw new Error('Ctrl+Alt+Shift+T is already used by another app.');
    },
    disable: async () => void calls.push('disable'),
  };
  return { host, calls };
}

describe('applyShortcut', () => {
  it.each([
    { wanted: true, taken: false, calls: ['disable', 'enable'], line: '' },
    { wanted: false, taken: false, calls: ['disable'], line: '' },
    { wanted: true, taken: true, calls: ['disable', 'enable'], line: 'Ctrl+Alt+Shift+T is already used by another app.' },
    { wanted: false, taken: true, calls: ['disable'], line: '' },
  ])('wanted $wanted, taken $taken: $calls', async ({ wanted, taken, calls, line }) => {
    const fake = fakeHost(taken);
    expect(await applyShortcut(fake.host, wanted)).toBe(line);
    expect(fake.calls).toEqual(calls);
  });
});
