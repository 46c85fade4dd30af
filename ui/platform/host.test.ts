import { describe, expect, it } from 'vitest';
import { HostError } from '../core/errors';
import { BESIDE_FROM, fromByteArray, hostFailure, hostMessage, toByteArray } from '../core/host-commands';

describe('byte strings on the channel', () => {
  const allValues = Uint8Array.from({ length: 256 }, (_, i) => i);
  const large = Uint8Array.from({ length: 100_003 }, (_, i) => (i * 7919) % 256); // crosses the chunk size

  it.each([
    ['nothing', new Uint8Array()],
    ['every byte value', allValues],
    ['more than one chunk', large],
  ])('are standard Base64 and come back unchanged: %s', (_, bytes) => {
    const text = toByteArray(bytes);
    expect(text).toBe(Buffer.from(bytes).toString('base64'));
    expect(fromByteArray(text)).toEqual(bytes);
  });
});

describe('command messages', () => {
  const long = '{"entries":[' + '"x",'.repeat(BESIDE_FROM / 4) + '"\\"]}';

  it('carry short arguments inside the request', () => {
    expect(hostMessage('set_store', { json: '{}', baseRev: 3 })).toBe('{"command":"set_store","args":{"json":"{}","baseRev":3}}');
  });

  it('carry the first long text beside the request, unescaped', () => {
    const message = hostMessage('set_store', { json: long, baseRev: 3 });
    expect(message).toEqual(['{"command":"set_store","args":{"baseRev":3},"beside":"json"}', long]);
  });
});

describe('failure texts from the host', () => {
  it.each([
    ['{"code":"stale","message":"stale"}', 'stale', 'stale'],
    ['{"code":"argument","message":"missing argument `json` for command `set_store`"}', 'argument', 'missing argument `json` for command `set_store`'],
    ['{"code":"internal","message":"Internal error in quit: boom"}', 'internal', 'Internal error in quit: boom'],
    ['{"code":"failed","message":"The disk is full."}', 'failed', 'The disk is full.'],
    // Anything else is a fault of the channel, and its text is kept to show.
    ['{"code":"gone","message":"gone"}', 'internal', '{"code":"gone","message":"gone"}'],
    ['{"code":"stale"}', 'internal', '{"code":"stale"}'],
    ['null', 'internal', 'null'],
    ['The disk is full.', 'internal', 'The disk is full.'],
  ])('%s gives code %s', (text, code, message) => {
    const failure = hostFailure(text);
    expect(failure).toBeInstanceOf(HostError);
    expect({ code: failure.code, message: failure.message }).toEqual({ code, message });
  });
});
