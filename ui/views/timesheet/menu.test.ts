import { expect, it } from 'vitest';
import { menuPosition } from './menu';

it.each([
  ['opens at the pointer when there is room', 100, 100, { left: 100, top: 100 }],
  ['keeps 240 pixels to the right edge', 900, 100, { left: 760, top: 100 }],
  ['keeps 220 pixels to the bottom edge', 100, 700, { left: 100, top: 580 }],
  ['moves in from both edges in the corner', 999, 799, { left: 760, top: 580 }],
])('%s', (_, x, y, position) => {
  expect(menuPosition(x, y, 1000, 800)).toEqual(position);
});

it('stays at the top-left corner of a window smaller than that room', () => {
  expect(menuPosition(100, 100, 200, 150)).toEqual({ left: 0, top: 0 });
});
