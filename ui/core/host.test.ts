import { describe, expect, it } from 'vitest';
import { fromByteArray, toByteArray } from './host';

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
