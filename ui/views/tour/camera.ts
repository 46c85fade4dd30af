// Where the welcome tour's camera looks: one spot of the scene per page, and the flight
// between two spots, eased in and out with a slight zoom-out on the way.

export interface Camera {
  /** The scene point at the middle of the canvas. */
  x: number;
  y: number;
  /** 1 shows the whole scene. */
  zoom: number;
}

/** The scene's size in its own units. */
export const scene = { width: 1600, height: 1000 };

export const flightMs = 2400;
/** How far the zoom dips halfway through a flight, as a share of the zoom. */
export const zoomDip = 0.14;

/** The tray and the running timer; the week; the clients; the invoice; the keys and the mascot; everything. */
export const pageCameras: readonly Camera[] = [
  { x: 1290, y: 160, zoom: 2 },
  { x: 360, y: 300, zoom: 1.8 },
  { x: 420, y: 740, zoom: 1.7 },
  { x: 880, y: 625, zoom: 1.45 },
  { x: 780, y: 420, zoom: 2.4 },
  { x: scene.width / 2, y: scene.height / 2, zoom: 1 },
];
/** The page whose spot is the invoice, which fills as the camera flies there. */
export const invoicePage = 3;

export function easeInOutCubic(t: number): number {
  return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) ** 3 / 2;
}

/** The camera `t` (0 to 1) of the way from `from` to `to`. */
export function flightCamera(from: Camera, to: Camera, t: number): Camera {
  const progress = Math.min(1, Math.max(0, t));
  const eased = easeInOutCubic(progress);
  const between = (a: number, b: number) => a + (b - a) * eased;
  return {
    x: between(from.x, to.x),
    y: between(from.y, to.y),
    zoom: between(from.zoom, to.zoom) * (1 - zoomDip * Math.sin(Math.PI * progress)),
  };
}

/** The camera moved by a drag of `dx`, `dy` canvas pixels at `scale` pixels per scene unit, kept over the scene. */
export function pannedCamera(camera: Camera, dx: number, dy: number, scale: number): Camera {
  const clamp = (value: number, max: number) => Math.min(max, Math.max(0, value));
  return { ...camera, x: clamp(camera.x - dx / scale, scene.width), y: clamp(camera.y - dy / scale, scene.height) };
}

/** Canvas pixels per scene unit: zoom 1 fits the whole scene into the canvas. */
export function cameraScale(camera: Camera, width: number, height: number): number {
  return Math.min(width / scene.width, height / scene.height) * camera.zoom;
}
