// Invoice templates: the built-in set, how an invoice or a client picks one, the
// printed title, the accent swatches, and the typeface files of the PDF.

import type { Client, Store, Template, Typeface } from '../store-types';

export type TemplateChanges = Partial<Omit<Template, 'id' | 'name'>>;

/** A template with the default look, changed field by field. */
export function makeTemplate(id: string, name: string, changes: TemplateChanges = {}): Template {
  return {
    id,
    name,
    title: 'Invoice',
    accentHex: '#16161C',
    typeface: 'system',
    showsEntryDetails: true,
    showsHoursColumn: true,
    showsRateColumn: true,
    showsPaymentQr: true,
    notes: '',
    terms: '',
    footer: '',
    ...changes,
  };
}

/** The four built-in templates, new objects on every call; Classic is the default. */
export function builtInTemplates(): Template[] {
  return [
    makeTemplate('classic', 'Classic'),
    makeTemplate('modern', 'Modern', {
      accentHex: '#6C5CE7',
      typeface: 'rounded',
      footer: 'Thank you for your business',
    }),
    makeTemplate('summary', 'Summary', { showsEntryDetails: false, accentHex: '#2F6FDB' }),
    makeTemplate('formal', 'Formal', {
      title: 'Tax Invoice',
      typeface: 'serif',
      terms: 'Payment is due by the date above. Please quote the invoice number with your payment.',
    }),
  ];
}

/**
 * The template with `id`; an empty or unknown id means the first of the list, so
 * deleting a template moves whoever named it to the default without rewriting them.
 */
export function selectTemplate(templates: readonly Template[], id?: string): Template {
  const named = id ? templates.find((template) => template.id === id) : undefined;
  return named ?? templates[0] ?? makeTemplate('classic', 'Classic');
}

/** The template a new invoice for this client starts with. */
export function clientDefaultTemplate(store: Store, client?: Client): Template {
  return selectTemplate(store.templates, client?.defaultTemplateID);
}

/**
 * The document title as printed: trimmed, `untitled` (the invoice language's word) when
 * empty, in capitals by the locale-independent Unicode mapping (ß becomes SS, a
 * Turkish-looking i stays I).
 */
export function invoiceTitle(template: Template, untitled = 'Invoice'): string {
  return (template.title.trim() || untitled).toUpperCase();
}

/** Accent swatches in the order they are offered; the name is the swatch's label. */
export const accentColors: readonly { name: string; hex: string }[] = [
  { name: 'Ink', hex: '#16161C' },
  { name: 'Violet', hex: '#6C5CE7' },
  { name: 'Blue', hex: '#2F6FDB' },
  { name: 'Teal', hex: '#11866F' },
  { name: 'Green', hex: '#3F8A2E' },
  { name: 'Amber', hex: '#B7791F' },
  { name: 'Red', hex: '#C0392B' },
  { name: 'Pink', hex: '#C2185B' },
];

/** The typefaces in the editor's order, with their labels and font file families. */
export const typefaces: readonly { typeface: Typeface; label: string; fileFamily: string }[] = [
  { typeface: 'system', label: 'Sans Serif', fileFamily: 'inter' },
  { typeface: 'serif', label: 'Serif', fileFamily: 'serif' },
  { typeface: 'rounded', label: 'Rounded', fileFamily: 'rounded' },
  { typeface: 'mono', label: 'Monospaced', fileFamily: 'mono' },
];

/** A stored typeface value as one of the four keys; anything else is `system`. */
export function typefaceKey(value: unknown): Typeface {
  return typefaces.find((entry) => entry.typeface === value)?.typeface ?? 'system';
}

export const fontWeights = [400, 600, 700] as const;
export type FontWeight = (typeof fontWeights)[number];

/** The bytes of every TrueType file, by typeface and weight. */
export type TypefaceFiles = Record<Typeface, Record<FontWeight, Uint8Array>>;

let loading: Promise<TypefaceFiles> | undefined;

/**
 * Fetches the twelve font files once and shares the result; a failed load is
 * forgotten so that the next call tries again.
 */
export function loadTypefaces(): Promise<TypefaceFiles> {
  if (!loading) {
    const attempt = fetchTypefaces();
    loading = attempt;
    attempt.catch(() => {
      if (loading === attempt) loading = undefined;
    });
  }
  return loading;
}

async function fetchTypefaces(): Promise<TypefaceFiles> {
  const families = await Promise.all(
    typefaces.map(async ({ typeface, fileFamily }) => {
      const [regular, semibold, bold] = await Promise.all(
        fontWeights.map((weight) => fetchFont(`/fonts/${fileFamily}-${weight}.ttf`)),
      );
      return [typeface, { 400: regular, 600: semibold, 700: bold }] as const;
    }),
  );
  return Object.fromEntries(families) as TypefaceFiles;
}

async function fetchFont(path: string): Promise<Uint8Array> {
  const response = await globalThis.fetch(path);
  if (!response.ok) throw new Error(`the font file ${path} could not be loaded (status ${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}
