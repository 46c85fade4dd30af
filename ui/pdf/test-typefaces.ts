// The invoice typefaces for tests in Node, read from the font packages the build copies them from.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { typefaces, type TypefaceFiles } from '../core/invoices/templates';

const packages: Record<string, [folder: string, prefix: string]> = {
  inter: ['inter', 'Inter'],
  serif: ['source-serif-4', 'SourceSerif4'],
  rounded: ['nunito', 'Nunito'],
  mono: ['jetbrains-mono', 'JetBrainsMono'],
};
const styles = { 400: '400Regular', 600: '600SemiBold', 700: '700Bold' } as const;

function fontFile(fileFamily: string, weight: keyof typeof styles): Uint8Array {
  const [folder, prefix] = packages[fileFamily];
  const style = styles[weight];
  return readFileSync(join(import.meta.dirname, `../node_modules/@expo-google-fonts/${folder}/${style}/${prefix}_${style}.ttf`));
}

let files: TypefaceFiles | undefined;

/** The twelve font files, read once; the same bytes every call, as `loadTypefaces` gives them. */
export function testTypefaces(): TypefaceFiles {
  files ??= Object.fromEntries(
    typefaces.map(({ typeface, fileFamily }) => [typeface, { 400: fontFile(fileFamily, 400), 600: fontFile(fileFamily, 600), 700: fontFile(fileFamily, 700) }]),
  ) as TypefaceFiles;
  return files;
}
