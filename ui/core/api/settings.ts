// What the "Local API" settings show and check, apart from the views that show it.

import { UserError } from '../errors';
import type { ApiInfo } from '../host-commands';

/** What the section shows before the host has answered: the default configuration, off. */
export const apiInfoBeforeAnswer: ApiInfo = { enabled: false, port: 47821, token: '', listening: false, error: null };

/** Stands in for the token until it is revealed; as long whatever the token is. */
export const hiddenToken = '•'.repeat(24);

export function apiAddress(port: number): string {
  return `http://127.0.0.1:${port}`;
}

/** The typed port, checked here so that a wrong one never reaches the host. */
export function checkedPort(typed: number | undefined): number {
  if (typeof typed !== 'number' || !Number.isInteger(typed) || typed < 1024 || typed > 65535) {
    throw new UserError('Choose a port between 1024 and 65535.');
  }
  return typed;
}

/** The listener's state in words, and whether that is as it should be. */
export function listenerStatus(info: ApiInfo): { text: string; listening: boolean } {
  if (info.listening) return { text: 'Listening', listening: true };
  return { text: info.error ?? 'Not listening', listening: false };
}
