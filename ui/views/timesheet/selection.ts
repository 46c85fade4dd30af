// Selecting entry rows with the pointer: click, Ctrl+click, Shift+click and right-click.
// Positions are indexes into the display order, where an entry over midnight appears twice.

export interface Selection {
  ids: ReadonlySet<string>;
  /** Entry id from which a Shift+click range starts. */
  anchor?: string;
}

export const EMPTY_SELECTION: Selection = { ids: new Set() };

export interface ClickKeys {
  /** Ctrl, or Cmd where that is the command key. */
  toggle: boolean;
  range: boolean;
}

/** The anchor's position nearest to the clicked one; -1 when the anchor is not shown. */
function anchorPosition(order: readonly string[], anchor: string | undefined, clicked: number): number {
  let found = -1;
  order.forEach((id, position) => {
    if (id === anchor && (found < 0 || Math.abs(position - clicked) < Math.abs(found - clicked))) found = position;
  });
  return found;
}

/** The selection after a click on the row at `clicked` in the display order. */
export function clickSelection(current: Selection, order: readonly string[], clicked: number, keys: ClickKeys): Selection {
  const id = order[clicked];
  const from = keys.range ? anchorPosition(order, current.anchor, clicked) : -1;
  if (from >= 0) {
    const span = order.slice(Math.min(from, clicked), Math.max(from, clicked) + 1);
    const ids = new Set(keys.toggle ? [...current.ids, ...span] : span);
    return { ids, anchor: current.anchor };
  }
  if (keys.toggle) {
    const ids = new Set(current.ids);
    if (ids.has(id)) ids.delete(id);
    else ids.add(id);
    return { ids, anchor: id };
  }
  return { ids: new Set([id]), anchor: id };
}

/** A right-click keeps a selection that holds the entry, and otherwise selects the entry alone. */
export function contextSelection(current: Selection, id: string): Selection {
  return current.ids.has(id) ? current : { ids: new Set([id]), anchor: id };
}
