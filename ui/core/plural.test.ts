import { describe, expect, it } from 'vitest';
import { plural } from './plural';

describe('plural', () => {
  it.each([
    [0, '0 entries'],
    [1, '1 entry'],
    [2, '2 entries'],
    [1.5, '1.5 entries'],
    [21, '21 entries'],
    [1000, '1000 entries'],
  ])('%d gives "%s"', (count, text) => {
    expect(plural(count, 'entry', 'entries')).toBe(text);
  });
});
