import { describe, expect, it } from 'vitest';
import { cameraScale, easeInOutCubic, flightCamera, pageCameras, pannedCamera, scene, zoomDip } from './camera';

describe('easeInOutCubic', () => {
  it('starts and ends at rest, passes the middle halfway, and never turns back', () => {
    expect([easeInOutCubic(0), easeInOutCubic(0.5), easeInOutCubic(1)]).toEqual([0, 0.5, 1]);
    // Slow at both ends: a tenth of the time covers far less than a tenth of the way.
    expect(easeInOutCubic(0.1)).toBeCloseTo(0.004);
    expect(1 - easeInOutCubic(0.9)).toBeCloseTo(0.004);
    const steps = Array.from({ length: 101 }, (_, i) => easeInOutCubic(i / 100));
    expect(steps.every((value, i) => i === 0 || value >= steps[i - 1])).toBe(true);
  });
});

describe('flightCamera', () => {
  const [from, to] = [pageCameras[0], pageCameras[3]];

  it('leaves from the first camera and lands on the second', () => {
    expect(flightCamera(from, to, 0)).toEqual(from);
    expect(flightCamera(from, to, 1)).toEqual(to);
    expect(flightCamera(from, to, 7)).toEqual(to);
  });

  it('is halfway there halfway through, zoomed out slightly', () => {
    const middle = flightCamera(from, to, 0.5);
    expect(middle.x).toBeCloseTo((from.x + to.x) / 2);
    expect(middle.zoom).toBeCloseTo(((from.zoom + to.zoom) / 2) * (1 - zoomDip));
  });

  it('zooms out in flight even between two cameras of the same zoom', () => {
    const still = { x: 100, y: 100, zoom: 1 };
    expect(flightCamera(still, { ...still, x: 900 }, 0.25).zoom).toBeLessThan(1);
  });
});

it('each page looks at a spot of the scene, the last at all of it', () => {
  expect(pageCameras).toHaveLength(6);
  for (const camera of pageCameras) {
    expect(camera.x).toBeGreaterThanOrEqual(0);
    expect(camera.x).toBeLessThanOrEqual(scene.width);
    expect(camera.y).toBeGreaterThanOrEqual(0);
    expect(camera.y).toBeLessThanOrEqual(scene.height);
  }
  expect(pageCameras[5]).toEqual({ x: scene.width / 2, y: scene.height / 2, zoom: 1 });
});

it('a drag moves the scene with the pointer and stops at its edges', () => {
  const camera = { x: 800, y: 500, zoom: 2 };
  const scale = cameraScale(camera, 800, 500);
  expect(scale).toBe(1);
  // Dragging right shows what lies to the left.
  expect(pannedCamera(camera, 100, -50, scale)).toEqual({ x: 700, y: 550, zoom: 2 });
  expect(pannedCamera(camera, -5000, 5000, scale)).toEqual({ x: scene.width, y: 0, zoom: 2 });
});
