// Counts in the interface's English texts: "1 client", "0 clients", "2 clients".

const rules = new Intl.PluralRules('en-US');

/** The count with the noun form English uses for it. */
export function plural(count: number, one: string, other: string): string {
  return `${count} ${rules.select(count) === 'one' ? one : other}`;
}
