import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { expect, it } from 'vitest';
import { hostCommandNames, hostEventNames } from '../core/host-commands';

const hostFolder = fileURLToPath(new URL('../../host/', import.meta.url));

/** The program's own C++ sources, wherever they sit; not its tests (they register stand-in commands), benchmarks or build output. */
const sources = readdirSync(hostFolder, { recursive: true, encoding: 'utf8' })
  .filter((file) => file.endsWith('.cpp'))
  .filter((file) => !file.split(/[\\/]/).some((part) => part === 'tests' || part === 'bench' || part.startsWith('build')))
  .map((file) => readFileSync(hostFolder + file, 'utf8'));

it.each([
  ['commands', /\brouter(?:\.|->)add(?:Deferred|OnWorker)?\(\s*"([a-z][a-z0-9_-]*)"/g, hostCommandNames],
  ['events', /(?:\.|->)(?:emit|deliver)\(\s*"([a-z][a-z0-9_-]*)"/g, hostEventNames],
] as const)('the host and the interface know the same %s', (_, pattern, names: readonly string[]) => {
  const registered = new Set(sources.flatMap((text) => [...text.matchAll(pattern)].map((match) => match[1])));
  expect({
    missingOnHost: names.filter((name) => !registered.has(name)).sort(),
    missingInInterface: [...registered].filter((name) => !names.includes(name)).sort(),
  }).toEqual({ missingOnHost: [], missingInInterface: [] });
});
