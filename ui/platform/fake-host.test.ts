// @vitest-environment jsdom
import { afterEach, expect, it } from 'vitest';
import { BESIDE_FROM } from '../core/host-commands';
import { installFakeHost, uninstallFakeHost } from './fake-host';
import { invoke, listen } from './host';

afterEach(() => {
  uninstallFakeHost();
});

it('keeps the store as the host does: a write on an old revision is refused, each write is announced with its window', async () => {
  const host = installFakeHost({}, { label: 'panel', store: '{}' });
  const writers: string[] = [];
  const stop = listen('store-changed', (writer) => writers.push(writer));
  const { rev } = await invoke('load_store');
  expect(await invoke('set_store', { json: '{"a":1}', baseRev: rev })).toBe(rev + 1);
  await expect(invoke('set_store', { json: '{"a":2}', baseRev: rev })).rejects.toThrow(/^stale$/);
  stop();
  expect([host.stored(), writers]).toEqual([{ a: 1 }, ['panel']]);
});

it('takes a long text that travels beside the request as the argument it is', async () => {
  const host = installFakeHost({ write_file: () => null });
  const bytes = 'A'.repeat(BESIDE_FROM);
  await invoke('write_file', { path: '/tmp/big', bytes });
  expect(host.argsOf('write_file')).toEqual([{ path: '/tmp/big', bytes }]);
});

it("fails a command it has no answer for, and the test at uninstall, and gives an answer's failure as its message", async () => {
  installFakeHost({ read_logo: () => Promise.reject(new Error('Permission denied')) });
  await expect(invoke('read_logo')).rejects.toThrow(/^Permission denied$/);
  await expect(invoke('data_dir')).rejects.toThrow('The fake host has no answer for data_dir');
  expect(() => uninstallFakeHost()).toThrow('The page sent commands the fake host had no answer for: data_dir');
  expect(window.webkit).toBeUndefined();
});
