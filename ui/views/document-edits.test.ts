// Components change the document only through `ui.edit`, or through an action module that
// runs a flow and saves. One that assigns into `ui.store`, or saves by itself, is a change
// the document's rules and the other views' version never see.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const viewsFolder = fileURLToPath(new URL('.', import.meta.url));

/** `ui.store` and any path into it: `.clients`, `?.timer`, `[field]`. */
const documentPath = String.raw`\bui\.store(?:\s*\??\.\s*[\w$]+|\s*\[[^\]]*\])*`;

const changes: { form: string; pattern: RegExp }[] = [
  { form: 'an assignment', pattern: new RegExp(String.raw`${documentPath}\s*(?:\*\*|<<|>>>?|\?\?|&&|\|\||[-+*/%&|^])?=(?![=>])`) },
  { form: 'an increment', pattern: new RegExp(String.raw`(?:\+\+|--)\s*${documentPath}|${documentPath}\s*(?:\+\+|--)`) },
  {
    form: 'a changing call',
    pattern: new RegExp(String.raw`${documentPath}\s*\.\s*(?:push|pop|shift|unshift|splice|sort|reverse|fill|copyWithin)\s*\(`),
  },
  { form: 'a deletion', pattern: new RegExp(String.raw`\bdelete\s+${documentPath}`) },
  { form: 'a copy into it', pattern: new RegExp(String.raw`\bObject\.assign\(\s*${documentPath}`) },
  { form: 'a binding', pattern: new RegExp(String.raw`\bbind:[\w-]+=\{\s*${documentPath}`) },
  { form: 'a save of its own', pattern: /\bui\.(?:save|saveNow|touch)\s*\(/ },
];

/** The forms a line of a component uses to change the document. */
function changesIn(line: string): string[] {
  return changes.filter(({ pattern }) => pattern.test(line)).map(({ form }) => form);
}

function componentFiles(): string[] {
  return readdirSync(viewsFolder, { recursive: true, encoding: 'utf8' })
    .filter((path) => path.endsWith('.svelte'))
    .sort();
}

describe('the scan of the components', () => {
  it.each([
    ['ui.store.settings.hideGettingStarted = true;', 'an assignment'],
    ['ui.store.settings[field] = value;', 'an assignment'],
    ['ui.store = { ...ui.store, entries };', 'an assignment'],
    ['ui.store.profile.nextInvoiceNumber += 1;', 'an assignment'],
    ['ui.store.timer ??= undefined;', 'an assignment'],
    ['ui.store.profile.nextInvoiceNumber++;', 'an increment'],
    ['ui.store.clients.push(client);', 'a changing call'],
    ['ui.store.entries.splice(at, 1);', 'a changing call'],
    ['ui.store.templates.sort(byName);', 'a changing call'],
    ['delete ui.store.timer;', 'a deletion'],
    ['Object.assign(ui.store.profile, typed);', 'a copy into it'],
    ['<input bind:value={ui.store.profile.name} />', 'a binding'],
    ['ui.save(true);', 'a save of its own'],
    ['ui.saveNow();', 'a save of its own'],
  ])('catches %s as %s', (line, form) => {
    expect(changesIn(line)).toEqual([form]);
  });

  it.each([
    "const clients = $derived(sortedByName(ui.store.clients));",
    "if (ui.store.settings.didOnboard === true) return;",
    "const more = ui.store.entries.length >= 3 || ui.store.invoices.length <= 1;",
    "const none = ui.store.clients.length !== 0;",
    "ui.edit((store) => setSetting(store, field, value), { typing: !immediate });",
    "const sorted = [...ui.store.clients].sort(byName);",
    "const names = ui.store.clients.map((client) => client.name);",
  ])('lets a reading through: %s', (line) => {
    expect(changesIn(line)).toEqual([]);
  });
});

it('no component changes the document but through ui.edit', () => {
  const components = componentFiles();
  expect(components.length).toBeGreaterThan(0);
  const found = components.flatMap((path) =>
    readFileSync(join(viewsFolder, path), 'utf8')
      .split('\n')
      .flatMap((line, at) => changesIn(line).map((form) => `${path}:${at + 1}: ${form}: ${line.trim()}`)),
  );
  expect(found).toEqual([]);
});
