// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import DropMenu, { type MenuItem } from './DropMenu.svelte';

/** A status menu whose second item is the current choice. */
function status(onselect = vi.fn()): MenuItem[] {
  return ['Draft', 'Sent', 'Paid'].map((label) => ({ label, checked: label === 'Sent', onselect: () => onselect(label) }));
}

async function openMenu(items: MenuItem[]): Promise<{ button: HTMLElement; menu: HTMLElement }> {
  render(DropMenu, { text: 'Sent', label: 'Status', items });
  const button = screen.getByRole('button', { name: 'Status' });
  await fireEvent.click(button);
  return { button, menu: await screen.findByRole('menu', { name: 'Status' }) };
}

const focused = () => document.activeElement?.textContent?.replace('✓', '').trim();

describe('the keys in an open drop-down', () => {
  it('opens on the current choice and moves with the arrows, Home and End, wrapping', async () => {
    const { button, menu } = await openMenu(status());
    expect(button.getAttribute('aria-expanded')).toBe('true');
    expect(focused()).toBe('Sent');
    const steps: [string, string][] = [
      ['ArrowDown', 'Paid'],
      ['ArrowDown', 'Draft'],
      ['ArrowUp', 'Paid'],
      ['Home', 'Draft'],
      ['End', 'Paid'],
    ];
    for (const [key, item] of steps) {
      await fireEvent.keyDown(menu, { key });
      expect(focused(), key).toBe(item);
    }
  });

  it('Escape closes it and gives the focus back to its button; Tab closes it and lets the focus go on', async () => {
    const { button, menu } = await openMenu(status());
    await fireEvent.keyDown(menu, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(button);

    await fireEvent.click(button);
    await fireEvent.keyDown(await screen.findByRole('menu'), { key: 'Tab' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(button.getAttribute('aria-expanded')).toBe('false');
  });
});

it('choosing an item closes the menu, then runs the item', async () => {
  const onselect = vi.fn();
  const { button } = await openMenu(status(onselect));
  await fireEvent.click(screen.getByRole('menuitemradio', { name: 'Paid' }));
  expect(onselect).toHaveBeenCalledWith('Paid');
  expect(screen.queryByRole('menu')).toBeNull();
  expect(document.activeElement).toBe(button);
});

it('a click elsewhere closes the menu', async () => {
  await openMenu(status());
  await fireEvent.click(document.body);
  expect(screen.queryByRole('menu')).toBeNull();
});
