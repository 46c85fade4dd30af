import { expect, it } from 'vitest';
import { shortcutCommand, type ShortcutContext } from './shortcuts';

const inList: ShortcutContext = { dialogOpen: false, menuOpen: false, typing: false, onOtherControl: false };
const typing: ShortcutContext = { ...inList, typing: true };
const onButton: ShortcutContext = { ...inList, onOtherControl: true };
const menu: ShortcutContext = { ...inList, menuOpen: true };
const dialog: ShortcutContext = { ...inList, dialogOpen: true };

function press(keys: string) {
  const parts = keys.split('+');
  const key = parts.pop()!;
  return {
    key,
    ctrlKey: parts.includes('Ctrl'),
    metaKey: parts.includes('Cmd'),
    altKey: parts.includes('Alt'),
    shiftKey: parts.includes('Shift'),
  };
}

it.each<[string, ShortcutContext, string | undefined]>([
  ['Ctrl+n', inList, 'newEntry'],
  ['Cmd+n', inList, 'newEntry'],
  ['Ctrl+n', typing, 'newEntry'],
  ['Ctrl+N', inList, 'newEntry'],
  ['Ctrl+Shift+N', inList, undefined],
  ['Ctrl+f', typing, 'findInNotes'],
  ['Ctrl+a', inList, 'selectAll'],
  ['Ctrl+a', typing, undefined],
  ['Delete', inList, 'deleteSelection'],
  ['Backspace', inList, 'deleteSelection'],
  ['Delete', typing, undefined],
  ['Enter', inList, 'editSelection'],
  ['Enter', typing, undefined],
  ['Enter', onButton, undefined],
  ['Delete', onButton, 'deleteSelection'],
  ['Escape', inList, 'clearSelection'],
  ['Escape', typing, undefined],
  ['Escape', menu, 'closeMenu'],
  ['Delete', menu, undefined],
  ['Ctrl+n', menu, undefined],
  ['Ctrl+n', dialog, undefined],
  ['Escape', dialog, undefined],
  ['Ctrl+Alt+n', inList, undefined],
  ['Ctrl+Delete', inList, undefined],
])('%s gives %s', (keys, context, command) => {
  expect(shortcutCommand(press(keys), context)).toBe(command);
});
