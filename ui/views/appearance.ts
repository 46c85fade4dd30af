// The colour theme: the dark and light token sets live in theme.css.

import type { Appearance } from '../core/document/store-types';

/** Forces the dark or light colours; "system" (or anything else) follows the system's preference. */
export function applyAppearance(appearance: Appearance): void {
  const root = document.documentElement;
  if (appearance === 'dark' || appearance === 'light') root.dataset.theme = appearance;
  else delete root.dataset.theme;
}
