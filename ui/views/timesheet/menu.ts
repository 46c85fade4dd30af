// Where the entry menu opens and how the keys move through its items.

/** Room the menu keeps to the window's right and bottom edges, so that it stays inside. */
const RIGHT_ROOM = 240;
const BOTTOM_ROOM = 220;

/** The menu's top-left corner for a pointer at x, y in a window of the given size. */
export function menuPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  return { left: Math.max(0, Math.min(x, width - RIGHT_ROOM)), top: Math.max(0, Math.min(y, height - BOTTOM_ROOM)) };
}

/**
 * The item to focus after a key: Arrow Up and Down step through the enabled items and
 * wrap, Home and End go to the first and last. Undefined for other keys or no enabled item.
 */
export function menuFocusAfter(key: string, current: number, enabled: readonly boolean[]): number | undefined {
  const usable = enabled.flatMap((isEnabled, index) => (isEnabled ? [index] : []));
  if (usable.length === 0) return undefined;
  switch (key) {
    case 'Home':
      return usable[0];
    case 'End':
      return usable[usable.length - 1];
    case 'ArrowDown':
      return usable.find((index) => index > current) ?? usable[0];
    case 'ArrowUp':
      return usable.findLast((index) => index < current) ?? usable[usable.length - 1];
    default:
      return undefined;
  }
}
