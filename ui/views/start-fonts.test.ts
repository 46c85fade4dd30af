// The interface's typefaces are asked for with the page itself: found only when the first
// frame is laid out, each would be read and decoded while that frame waits.
import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';

const read = (path: string) => readFileSync(new URL(path, import.meta.url), 'utf8');

it('the page preloads every typeface the interface draws with', () => {
  const faces = [...read('./theme.css').matchAll(/@font-face\s*{[^}]*src:\s*url\('([^']+)'\)/g)].map((match) => match[1]);
  const preloaded = [...read('../index.html').matchAll(/<link rel="preload" href="([^"]+)" as="font"[^>]*crossorigin/g)].map(
    (match) => match[1],
  );
  expect(faces.length).toBeGreaterThan(0);
  expect(preloaded.sort()).toEqual(faces.sort());
});
