// Prints the licence of every npm package whose code is in the interface bundle, found
// through the bundle's source maps. Usage: node bundled-notices.mjs <bundle folder> <node_modules>
// A package that declares its licence without shipping the text has it in licences/<name>.txt.
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ownLicences = join(dirname(fileURLToPath(import.meta.url)), 'licences');

const [bundle, modules] = process.argv.slice(2);

/** "node_modules/@scope/name/..." or "node_modules/name/...": the package's name, for the deepest node_modules. */
function packageOf(source) {
  const at = source.lastIndexOf('node_modules/');
  if (at < 0) return null;
  const parts = source.slice(at + 'node_modules/'.length).split('/');
  return parts[0].startsWith('@') ? `${parts[0]}/${parts[1]}` : parts[0];
}

function mapsUnder(folder) {
  return readdirSync(folder, { recursive: true }).filter((name) => name.endsWith('.map')).map((name) => join(folder, name));
}

const names = new Set();
for (const map of mapsUnder(bundle)) {
  for (const source of JSON.parse(readFileSync(map, 'utf8')).sources) {
    const name = packageOf(source);
    if (name) names.add(name);
  }
}

for (const name of [...names].sort()) {
  const folder = join(modules, name);
  const manifest = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
  const licenceFile = readdirSync(folder).find((file) => /^licen[cs]e(\.(md|txt))?$/i.test(file));
  const licencePath = licenceFile ? join(folder, licenceFile) : join(ownLicences, `${name.replace('/', '__')}.txt`);
  if (!existsSync(licencePath)) throw new Error(`${name} has no licence file to ship`);
  // Debian ships the Apache licence itself; a copy in the copyright file is refused.
  const text =
    manifest.license === 'Apache-2.0'
      ? 'On Debian systems, the complete text of the Apache License, Version 2.0 can be found in\n' +
        '/usr/share/common-licenses/Apache-2.0.'
      : readFileSync(licencePath, 'utf8').trimEnd();
  console.log(`\n${name} ${manifest.version} (${manifest.license})\n`);
  console.log(text.split('\n').map((line) => (line ? `    ${line}` : '')).join('\n'));
}
