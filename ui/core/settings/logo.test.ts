import { describe, expect, it } from 'vitest';
import { logoTargetSize } from './logo';

describe('logoTargetSize', () => {
  it.each([
    [{ width: 3000, height: 1500 }, { width: 600, height: 300 }],
    [{ width: 1500, height: 3000 }, { width: 300, height: 600 }],
    [{ width: 1000, height: 333 }, { width: 600, height: 200 }],
    [{ width: 601, height: 601 }, { width: 600, height: 600 }],
    [{ width: 6000, height: 1 }, { width: 600, height: 1 }],
  ])('scales %j down to %j', (size, target) => {
    expect(logoTargetSize(size)).toEqual(target);
  });

  it.each([
    { width: 500, height: 400 },
    { width: 600, height: 600 },
    { width: 1, height: 600 },
  ])('keeps %j as it is', (size) => {
    expect(logoTargetSize(size)).toBeUndefined();
  });
});
