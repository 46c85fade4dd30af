// Where the entry menu opens.

/** Room the menu keeps to the window's right and bottom edges, so that it stays inside. */
const RIGHT_ROOM = 240;
const BOTTOM_ROOM = 220;

/** The menu's top-left corner for a pointer at x, y in a window of the given size. */
export function menuPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  return { left: Math.max(0, Math.min(x, width - RIGHT_ROOM)), top: Math.max(0, Math.min(y, height - BOTTOM_ROOM)) };
}
