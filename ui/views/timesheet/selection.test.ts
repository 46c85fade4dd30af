import { expect, it } from 'vitest';
import { clickSelection, contextSelection, EMPTY_SELECTION, type ClickKeys, type Selection } from './selection';

const order = ['a', 'b', 'c', 'd', 'e'];
const plain: ClickKeys = { toggle: false, range: false };
const ctrl: ClickKeys = { toggle: true, range: false };
const shift: ClickKeys = { toggle: false, range: true };
const ctrlShift: ClickKeys = { toggle: true, range: true };

/** Clicks in turn, from nothing selected: [position, keys]. */
function clicks(...steps: [number, ClickKeys][]): Selection {
  return steps.reduce((selection, [position, keys]) => clickSelection(selection, order, position, keys), EMPTY_SELECTION);
}

const shown = (selection: Selection) => ({ ids: [...selection.ids].sort(), anchor: selection.anchor });

it.each<[string, [number, ClickKeys][], string[], string | undefined]>([
  ['a click selects the row alone', [[1, plain], [3, plain]], ['d'], 'd'],
  ['Ctrl+click adds a row', [[1, plain], [3, ctrl]], ['b', 'd'], 'd'],
  ['Ctrl+click removes a selected row and still moves the anchor', [[1, plain], [3, ctrl], [1, ctrl]], ['d'], 'b'],
  ['Shift+click selects from the anchor, which stays', [[2, plain], [0, shift]], ['a', 'b', 'c'], 'c'],
  ['Ctrl+Shift+click adds the range to the selection', [[2, plain], [0, shift], [4, ctrlShift]], ['a', 'b', 'c', 'd', 'e'], 'c'],
  ['Shift+click replaces an earlier range', [[2, plain], [0, shift], [4, shift]], ['c', 'd', 'e'], 'c'],
  ['Shift+click without an anchor is a click', [[3, shift]], ['d'], 'd'],
  ['Ctrl+Shift+click without an anchor is a Ctrl+click', [[3, ctrlShift]], ['d'], 'd'],
])('%s', (_, steps, ids, anchor) => {
  expect(shown(clicks(...steps))).toEqual({ ids, anchor });
});

it('starts a range at the anchor when its entry is no longer shown as a click would', () => {
  const selection = clickSelection({ ids: new Set(['gone']), anchor: 'gone' }, order, 1, shift);
  expect(shown(selection)).toEqual({ ids: ['b'], anchor: 'b' });
});

it('takes the shown place of the anchor nearest to the click for an entry listed under two days', () => {
  const twice = ['x', 'late', 'y', 'z', 'late', 'w'];
  const selection = clickSelection({ ids: new Set(['late']), anchor: 'late' }, twice, 5, shift);
  expect([...selection.ids]).toEqual(['late', 'w']);
});

it.each<[string, string, string[]]>([
  ['keeps a selection that holds the row', 'b', ['b', 'c']],
  ['selects an unselected row alone', 'e', ['e']],
])('a right-click %s', (_, id, ids) => {
  expect([...contextSelection({ ids: new Set(['b', 'c']), anchor: 'c' }, id).ids]).toEqual(ids);
});
