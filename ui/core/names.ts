// Lists of named records in the order a reader of the user's language expects.

import { usableLocale, userLocale } from './locale';

const collators = new Map<string, Intl.Collator>();

function collator(locale: string): Intl.Collator {
  let found = collators.get(locale);
  if (!found) {
    found = new Intl.Collator(usableLocale(locale));
    collators.set(locale, found);
  }
  return found;
}

/** A copy of the records sorted by name, locale-aware. */
export function sortedByName<T extends { name: string }>(records: readonly T[], locale = userLocale()): T[] {
  const { compare } = collator(locale);
  return [...records].sort((a, b) => compare(a.name, b.name));
}
