// How the keys move through a menu's items.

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
