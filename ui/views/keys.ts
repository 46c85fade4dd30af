// Keyboard shortcuts take Ctrl, or Cmd on systems whose shortcuts use it.

const usesCommandKey = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform);

/** Ctrl (or Cmd) with the key and no other modifier; letters in either case. */
export function isShortcut(event: KeyboardEvent, key: string): boolean {
  const command = usesCommandKey ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
  return command && !event.altKey && !event.shiftKey && event.key.toLowerCase() === key;
}

/** Ctrl+Shift (or Cmd+Shift) with the key and no other modifier. */
export function isShiftShortcut(event: KeyboardEvent, key: string): boolean {
  const command = usesCommandKey ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
  return command && !event.altKey && event.shiftKey && event.key.toLowerCase() === key;
}
