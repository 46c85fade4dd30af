// The timesheet's window shortcuts, and when a key is left to whatever has the focus.

export type TimesheetCommand = 'newEntry' | 'findInNotes' | 'selectAll' | 'deleteSelection' | 'editSelection' | 'clearSelection' | 'closeMenu';

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export interface ShortcutContext {
  /** A dialog (entry dialog, confirmation, notice, settings or any other) is open. */
  dialogOpen: boolean;
  /** The entry menu is open; it keeps the keys for itself. */
  menuOpen: boolean;
  /** The focus is in a text field, a selector or editable text. */
  typing: boolean;
  /** The focus is on a control other than an entry row, which Enter activates. */
  onOtherControl: boolean;
}

/** The command a key press gives, or nothing when the key is left alone. */
export function shortcutCommand(key: ShortcutKey, context: ShortcutContext): TimesheetCommand | undefined {
  if (context.dialogOpen) return undefined;
  if (context.menuOpen) return key.key === 'Escape' ? 'closeMenu' : undefined;
  const command = key.ctrlKey || key.metaKey;
  if (key.altKey) return undefined;
  if (command && !key.shiftKey) {
    const letter = key.key.toLowerCase();
    if (letter === 'n') return 'newEntry';
    if (letter === 'f') return 'findInNotes';
    if (letter === 'a' && !context.typing) return 'selectAll';
    return undefined;
  }
  if (command || context.typing) return undefined;
  if (key.key === 'Delete' || key.key === 'Backspace') return 'deleteSelection';
  if (key.key === 'Enter' && !context.onOtherControl && !key.shiftKey) return 'editSelection';
  if (key.key === 'Escape') return 'clearSelection';
  return undefined;
}

const NOT_TEXT = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file']);

function isTyping(target: Element | null): boolean {
  if (target instanceof HTMLInputElement) return !NOT_TEXT.has(target.type);
  return target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement || (target instanceof HTMLElement && target.isContentEditable);
}

/** Where a key press happens in the window; entry rows carry `data-entry-row`. */
export function keyContext(target: EventTarget | null, menuOpen: boolean): ShortcutContext {
  const element = target instanceof Element ? target : null;
  return {
    dialogOpen: document.querySelector('dialog[open], [aria-modal="true"]') !== null,
    menuOpen,
    typing: isTyping(element),
    onOtherControl: element?.closest('button, a[href], input, select, textarea, summary') != null && !element.closest('[data-entry-row]'),
  };
}
