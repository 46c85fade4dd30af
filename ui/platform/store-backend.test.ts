// @vitest-environment jsdom
import { beforeEach, expect, it } from 'vitest';
import { storageBackend } from './store-backend';

beforeEach(() => localStorage.clear());

it('refuses a tab\'s write as stale once another tab wrote since it last read, like the host does', async () => {
  // Two tabs of one browser share its local storage.
  const first = storageBackend(localStorage, 'ombravel-store');
  const second = storageBackend(localStorage, 'ombravel-store');
  const a = await first.load();
  const b = await second.load();
  expect([a.json, b.json]).toEqual(['', '']);

  await first.save('{"first":1}', a.rev);
  await expect(second.save('{"second":1}', b.rev)).rejects.toThrow(/^stale$/);
  expect(localStorage.getItem('ombravel-store')).toBe('{"first":1}');

  const caughtUp = await second.load();
  expect(caughtUp.json).toBe('{"first":1}');
  const rev = await second.save('{"second":1}', caughtUp.rev);
  await expect(second.save('{"second":2}', rev)).resolves.toBeGreaterThan(rev);
});
