// What each field of a stored record may hold, and what a value it may not hold
// means: the same as no value (the field takes its default, or is left out), or a
// record that can't be used as it is (dropped, or the document refused, as its owner
// decides). A record's table of rules is the one place that says this for its fields.

import { UserError } from './errors';

export type JsonObject = Record<string, unknown>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Records whether normalising gave a document that differs from the value it was given. */
export interface Normalising {
  changed: boolean;
}

/** A document that can't be opened without inventing money or losing records; `detail` says where and why. */
export class DamagedStoreError extends UserError {
  constructor(readonly detail: string) {
    super(`The data file is damaged (${detail}). Replace it with a copy from the Backups folder, then try again.`);
    this.name = 'DamagedStoreError';
  }
}

/** The type of a field's value. */
export interface Kind {
  /** What a valid value is, for the sentence that names a wrong one: "the hourly rate is not <is>". */
  is: string;
  valid(value: unknown): boolean;
  /** Normalises what a valid value holds (a nested record or list); `where` names the record for a refusal. */
  inner?(value: unknown, found: Normalising, where: () => string): unknown;
}

export const text: Kind = { is: 'a text', valid: (value) => typeof value === 'string' };

export const flag: Kind = { is: 'true or false', valid: (value) => typeof value === 'boolean' };

export const number: Kind = { is: 'a number', valid: Number.isFinite };

/** A whole number, in `unit` when given, from `least` to `most` when given. */
export function integer(unit?: string, least = -Infinity, most = Infinity): Kind {
  const range = most < Infinity ? `, from ${least} to ${most}` : least > -Infinity ? `, ${least} or more` : '';
  return {
    is: `a whole number${unit ? ` of ${unit}` : ''}${range}`,
    valid: (value) => Number.isInteger(value) && (value as number) >= least && (value as number) <= most,
  };
}

/** The largest distance from the epoch, in milliseconds, that a date can have. */
const dateRange = 8.64e15;

/** Milliseconds since the epoch, within the range of dates. */
export function isTime(value: unknown): value is number {
  return Number.isFinite(value) && Math.abs(value as number) <= dateRange;
}

export const time: Kind = { is: 'a valid time', valid: isTime };

/** One of two or more values. */
export function oneOf(...values: readonly (string | number)[]): Kind {
  const quoted = values.map((value) => JSON.stringify(value));
  return {
    is: `${quoted.slice(0, -1).join(', ')} or ${quoted.at(-1)}`,
    valid: (value) => values.includes(value as string | number),
  };
}

/** A list of times; elements that are not times are dropped. */
export const times: Kind = {
  is: 'a list of times',
  valid: Array.isArray,
  inner(value, found) {
    const list = value as unknown[];
    const kept = list.filter(isTime);
    if (kept.length !== list.length) found.changed = true;
    return kept;
  },
};

/** A record nested in a field, normalised over `defaults`; its fields never make it unusable. */
export function record<T extends object>(defaults: () => Partial<T>, rules: Rules<T>): Kind {
  return {
    is: 'an object',
    valid: isObject,
    inner: (value, found, where) => usable(layOver(defaults(), value as JsonObject, rules, found, where), where),
  };
}

/** How a field treats a value it may not hold. */
export interface Rule {
  kind: Kind;
  /** Set when a wrong value makes the record unusable instead of counting as no value: why, in words. */
  wrong?: string;
  /** Set when no value makes the record unusable too (the field has no default and no meaning when absent). */
  missing?: string;
}

export type Rules<T> = Record<keyof T & string, Rule>;

/** A wrong value counts as no value: the default, or left out. */
export const plain = (kind: Kind): Rule => ({ kind });

/** No value takes the default or stays absent; a wrong value makes the record unusable. */
export const exact = (kind: Kind, noun: string): Rule => ({ kind, wrong: `${noun} is not ${kind.is}` });

/** Without a right value the record is unusable. */
export const needed = (kind: Kind, noun: string): Rule => ({ ...exact(kind, noun), missing: `${noun} is missing` });

/** Why a record can't be used: a field and what is wrong with it. */
export class Unusable {
  constructor(readonly reason: string) {}
}

/** The record, or the refusal of the document when it is unusable. */
export function usable<T extends object>(result: T | Unusable, where: () => string): T {
  if (result instanceof Unusable) throw new DamagedStoreError(`${where()}: ${result.reason}`);
  return result;
}

const ruleLists = new WeakMap<object, [string, Rule][]>();

/** The table's rules as a list, made once per table: a large document lays over tens of thousands of records. */
function ruleList(rules: Record<string, Rule>): [string, Rule][] {
  let list = ruleLists.get(rules);
  if (!list) ruleLists.set(rules, (list = Object.entries(rules)));
  return list;
}

/**
 * `defaults` with the loaded fields laid over it, each known field checked by its rule.
 * A field stored as null has no value, like a missing one. Fields no rule names survive
 * as they are; spreading (rather than assigning) keeps even a field named "__proto__"
 * as data. `found` learns of every field that would be written differently.
 */
export function layOver<T extends object>(
  defaults: Partial<T>,
  loaded: JsonObject,
  rules: Rules<T>,
  found: Normalising,
  where: () => string,
): T | Unusable {
  const result: JsonObject = { ...defaults, ...loaded };
  for (const [key, rule] of ruleList(rules)) {
    const stored = Object.hasOwn(loaded, key);
    const value = stored ? loaded[key] : undefined;
    if (value !== undefined && value !== null) {
      if (rule.kind.valid(value)) {
        if (rule.kind.inner) result[key] = rule.kind.inner(value, found, where);
        continue;
      }
      found.changed = true;
      if (rule.wrong) return new Unusable(rule.wrong);
    } else {
      if (rule.missing) return new Unusable(rule.missing);
      // Nothing to do for a field that is absent and has no default; deleting would slow the record down.
      if (!stored && !Object.hasOwn(defaults, key)) continue;
      found.changed = true;
    }
    if (Object.hasOwn(defaults, key)) result[key] = defaults[key as keyof T];
    else delete result[key];
  }
  return result as T;
}
