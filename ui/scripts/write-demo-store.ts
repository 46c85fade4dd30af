// Writes the sample library of the demonstration mode as the program stores it, with its
// days around now, for the screenshots of the real program (scripts/screenshots.sh):
//
//   npm run --silent demo:write-store -- FILE [dark|light|system]

import { writeFileSync } from 'node:fs';
import { demoStore } from '../core/demo';
import type { Appearance } from '../core/store-types';
import { toStoredText } from '../core/stored-text';

const [file, appearance = 'system'] = process.argv.slice(1);
if (!file || !['dark', 'light', 'system'].includes(appearance)) {
  console.error('usage: write-demo-store FILE [dark|light|system]');
  process.exit(2);
}
const store = demoStore(Date.now());
store.settings.appearance = appearance as Appearance;
writeFileSync(file, toStoredText(store));
