import { expect, it } from 'vitest';
import { menuFocusAfter } from './menu-focus';

// Items 0 to 4; item 2 is disabled.
const enabled = [true, true, false, true, true];

it.each([
  ['ArrowDown', 0, 1],
  ['ArrowDown', 1, 3],
  ['ArrowDown', 4, 0],
  ['ArrowUp', 3, 1],
  ['ArrowUp', 0, 4],
  ['Home', 3, 0],
  ['End', 0, 4],
  ['Tab', 0, undefined],
])('%s from item %i focuses item %s', (key, current, next) => {
  expect(menuFocusAfter(key, current, enabled)).toBe(next);
});
