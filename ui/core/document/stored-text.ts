// The two text forms of the document: the stored text written to disk, and the
// canonical text by which two values are compared.

import {
  awayIntervalFields,
  billToFields,
  clientFields,
  entryFields,
  extraLineFields,
  invoiceFields,
  profileFields,
  projectFields,
  settingsFields,
  storeFields,
  templateFields,
  timerFields,
} from './store-types';
import type { Store, Timer } from './store-types';

/**
 * How a record is written: its known fields in order, the records nested in them,
 * and whether fields it does not know are dropped (the top level and the timer) or
 * kept after the known ones (every other record).
 */
interface Shape {
  fields: readonly string[];
  known: ReadonlySet<string>;
  nested?: Record<string, Shape>;
  closed?: boolean;
}

function shapeOf(fields: readonly string[], options: Pick<Shape, 'nested' | 'closed'> = {}): Shape {
  return { fields, known: new Set(fields), ...options };
}

const profileShape = shapeOf(profileFields);
const templateShape = shapeOf(templateFields);

const storeShape = shapeOf(storeFields, {
  closed: true,
  nested: {
    profile: profileShape,
    templates: templateShape,
    clients: shapeOf(clientFields),
    projects: shapeOf(projectFields),
    entries: shapeOf(entryFields),
    invoices: shapeOf(invoiceFields, {
      nested: {
        extraLines: shapeOf(extraLineFields),
        businessSnapshot: profileShape,
        billToSnapshot: shapeOf(billToFields),
        templateSnapshot: templateShape,
      },
    }),
    settings: shapeOf(settingsFields),
    timer: shapeOf(timerFields, { closed: true, nested: { away: shapeOf(awayIntervalFields, { closed: true }) } }),
  },
});

/** How the timer's record begins in a stored text, of which it is the last field. */
const timerField = '\n  "timer": ';

/**
 * The document as written to disk: JSON indented by two spaces, one field or element
 * per line, known fields in their fixed order, fields without value left out. Equal
 * documents give identical texts, which is how saves are compared.
 */
export function toStoredText(store: Store): string {
  const text = JSON.stringify(inStoredOrder(store, storeShape), null, 2);
  return text.includes('\\ud') ? withoutLoneSurrogates(text) : text;
}

/**
 * Where the timer's record begins in a stored text; -1 when the text has none, or when
 * the timer is not its last field (a text written by hand, say).
 */
export function timerFieldAt(text: string): number {
  const at = text.lastIndexOf(timerField);
  if (at < 0) return -1;
  try {
    const tail: unknown = JSON.parse(`{${text.slice(at)}`);
    return Object.keys(tail as object).length === 1 ? at : -1;
  } catch {
    return -1;
  }
}

/**
 * The stored text with the timer's record replaced by `timer`'s, exactly as toStoredText
 * writes it: the main window's heartbeat changes nothing else, and rewriting the whole
 * document every minute costs more than the rest of a quiet minute. Undefined without a
 * timer on either side.
 */
export function withTimer(text: string, timer: Timer | undefined): string | undefined {
  const at = timerFieldAt(text);
  if (at < 0 || timer === undefined) return undefined;
  const record = JSON.stringify({ timer: inStoredOrder(timer, storeShape.nested!.timer) }, null, 2);
  return text.slice(0, at) + record.slice(1);
}

/**
 * A note cut in the middle of an emoji holds half a surrogate pair, which the JSON
 * writer escapes as "\udXXX" and strict readers (the host's among them) refuse, so that
 * no later save would succeed. Each such half becomes U+FFFD. Only escapes that are not
 * themselves escaped count: an odd run of backslashes.
 */
function withoutLoneSurrogates(text: string): string {
  return text.replace(/(\\+)ud[89a-f][0-9a-f]{2}/g, (match, slashes: string) =>
    slashes.length % 2 === 1 ? `${slashes.slice(0, -1)}\\ufffd` : match,
  );
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * A copy of `value` whose records list their fields in stored order, so that the
 * native JSON writer can do the rest (a hand-written one is many times slower on a
 * large document). `shape` applies to an object, or to each element of a list. A
 * known field stored as null has no value and is left out like an absent one.
 *
 * One limit of plain objects remains: an unknown field whose name is an array index
 * ("0", "12") is listed before all others.
 */
function inStoredOrder(value: unknown, shape: Shape | undefined): unknown {
  if (!shape) return value;
  if (Array.isArray(value)) return value.map((element) => inStoredOrder(element, shape));
  if (!isObject(value)) return value;
  const copy: Record<string, unknown> = {};
  for (const key of shape.fields) {
    if (value[key] != null) copy[key] = inStoredOrder(value[key], shape.nested?.[key]);
  }
  if (!shape.closed) {
    for (const key of Object.keys(value)) {
      // Defined rather than assigned, so that a field named "__proto__" stays data.
      if (!shape.known.has(key)) Object.defineProperty(copy, key, { value: value[key], enumerable: true });
    }
  }
  return copy;
}

/**
 * JSON without white space in which the fields of every object, at every depth, are
 * sorted by name (UTF-16 code units) and fields without value are left out; lists
 * keep their order. A value with no JSON form, such as undefined, gives "".
 */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) {
    return `[${value.map((element) => canonicalJson(element) || 'null').join(',')}]`;
  }
  if (isObject(value)) {
    const fields = Object.keys(value)
      .sort()
      .map((key) => [key, canonicalJson(value[key])])
      .filter(([, text]) => text !== '')
      .map(([key, text]) => `${JSON.stringify(key)}:${text}`);
    return `{${fields.join(',')}}`;
  }
  return JSON.stringify(value) ?? '';
}

/** Whether two values are the same regardless of the order of their fields. */
export function sameValue(a: unknown, b: unknown): boolean {
  // Records read the same way list their fields in the same order, and the native writer
  // is many times faster: equal plain texts are equal canonical texts.
  if (a === b || JSON.stringify(a) === JSON.stringify(b)) return true;
  return canonicalJson(a) === canonicalJson(b);
}
