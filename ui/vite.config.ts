import { defineConfig } from 'vitest/config';
import type { Plugin } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { svelteTesting } from '@testing-library/svelte/vite';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** Invoice and interface typefaces: package folder and file prefix per file family. */
const fontSources: Record<string, [string, string]> = {
  inter: ['inter', 'Inter'],
  serif: ['source-serif-4', 'SourceSerif4'],
  rounded: ['nunito', 'Nunito'],
  mono: ['jetbrains-mono', 'JetBrainsMono'],
};
/** The program's version, which the settings show and the feedback page is told. */
const { version } = JSON.parse(readFileSync(fileURLToPath(new URL('./package.json', import.meta.url)), 'utf8')) as { version: string };

const fontWeights: Record<number, string> = { 400: 'Regular', 600: 'SemiBold', 700: 'Bold' };

function fontFilePath(family: string, weight: number): string {
  const [pkg, prefix] = fontSources[family];
  const style = `${weight}${fontWeights[weight]}`;
  return fileURLToPath(
    new URL(`./node_modules/@expo-google-fonts/${pkg}/${style}/${prefix}_${style}.ttf`, import.meta.url),
  );
}

/** Serves and emits the twelve TrueType files as /fonts/<family>-<weight>.ttf, plus their licences (SIL Open Font License). */
function typefaceFiles(): Plugin {
  const files = new Map<string, () => Buffer>();
  for (const family of Object.keys(fontSources)) {
    for (const weight of Object.keys(fontWeights).map(Number)) {
      files.set(`fonts/${family}-${weight}.ttf`, () => readFileSync(fontFilePath(family, weight)));
    }
  }
  for (const [family, [pkg]] of Object.entries(fontSources)) {
    const licence = new URL(`./node_modules/@expo-google-fonts/${pkg}/LICENSE_FONT`, import.meta.url);
    files.set(`fonts/${family}-LICENSE.txt`, () => readFileSync(fileURLToPath(licence)));
  }
  return {
    name: 'ombravel-typefaces',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const load = files.get((req.url ?? '').split('?')[0].replace(/^\//, ''));
        if (!load) return next();
        res.setHeader('Content-Type', req.url!.endsWith('.ttf') ? 'font/ttf' : 'text/plain');
        res.end(load());
      });
    },
    generateBundle() {
      for (const [fileName, load] of files) this.emitFile({ type: 'asset', fileName, source: load() });
    },
  };
}

export default defineConfig({
  plugins: [svelte(), svelteTesting(), typefaceFiles()],
  define: { __OMBRAVEL_VERSION__: JSON.stringify(version) },
  publicDir: 'assets/public',
  build: {
    outDir: 'dist',
    assetsDir: '_app',
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
    // Stylesheets name the typefaces by the paths the plugin above serves and emits.
    rolldownOptions: { external: [/^\/fonts\//] },
  },
  test: {
    include: ['core/**/*.test.ts', 'platform/**/*.test.ts', 'pdf/**/*.test.ts', 'views/**/*.test.ts'],
    environment: 'node',
  },
});
