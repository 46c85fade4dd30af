import { expect, it } from 'vitest';
import { apiInfoBeforeAnswer, checkedPort, listenerStatus } from './settings';

it.each([1024, 47821, 65535])('takes the port %d', (port) => {
  expect(checkedPort(port)).toBe(port);
});

it.each([undefined, 0, 80, 1023, 65536, 1024.5, Number.NaN])('refuses the port %s', (port) => {
  expect(() => checkedPort(port)).toThrow(/^Choose a port between 1024 and 65535\.$/);
});

it.each([
  [{ listening: true, error: null }, { text: 'Listening', listening: true }],
  [{ listening: false, error: 'Port 47821 is in use by another program.' }, { text: 'Port 47821 is in use by another program.', listening: false }],
  [{ listening: false, error: null }, { text: 'Not listening', listening: false }],
])('a listener %j reads %j', (state, status) => {
  expect(listenerStatus({ ...apiInfoBeforeAnswer, enabled: true, ...state })).toEqual(status);
});
