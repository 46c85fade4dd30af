// What moves in the tour's picture, and when it rests. The scene's clocks run only while
// something moves: the bars rising as the tour opens, a camera flight, the invoice filling
// on its page. Once all have ended the picture rests, and its drawer asks for no more frames.

import { flightCamera, flightMs, type Camera } from './camera';
import { barsRiseMs, blinking, invoiceWholeAt, stillTime } from './scene';

/** The longest step one frame moves the clocks: after a pause the picture goes on where it stopped. */
const longestStepMs = 100;

export class SceneMotion {
  camera: Camera;
  /** What the scene's moving parts show, in milliseconds. */
  time: number;
  /** Where the invoice's cycle stands; at rest it shows whole. */
  invoiceTime = stillTime;
  private flight: { from: Camera; to: Camera; startedAt: number } | undefined;
  private invoicePlaying = false;
  private lastFrame: number | undefined;

  /** With `still`, nothing ever moves and the camera jumps. */
  constructor(
    camera: Camera,
    private readonly still: boolean,
  ) {
    this.camera = camera;
    this.time = still ? stillTime : 0;
  }

  /** True while a frame drawn now would differ from the one before. The mascot never rests with its eyes shut. */
  get moving(): boolean {
    if (this.still) return false;
    return this.flight !== undefined || this.invoicePlaying || this.time < barsRiseMs || blinking(this.time);
  }

  /** Flies the camera to `to`; with `fillInvoice` the invoice empties and fills again meanwhile. */
  flyTo(to: Camera, fillInvoice: boolean): void {
    if (this.still) {
      this.camera = to;
      return;
    }
    this.flight = { from: this.camera, to, startedAt: this.time };
    if (fillInvoice) {
      this.invoiceTime = 0;
      this.invoicePlaying = true;
    }
  }

  /** Puts the camera where a drag takes it, ending a flight on the way. */
  pan(camera: Camera): void {
    this.flight = undefined;
    this.camera = camera;
  }

  /** Moves the clocks to the frame the display shows at `now` (its frame clock, in milliseconds). */
  step(now: number): void {
    const elapsed = this.lastFrame === undefined ? 0 : Math.min(longestStepMs, Math.max(0, now - this.lastFrame));
    this.lastFrame = now;
    if (!this.moving) return;
    this.time += elapsed;
    if (this.flight) {
      const progress = (this.time - this.flight.startedAt) / flightMs;
      this.camera = flightCamera(this.flight.from, this.flight.to, progress);
      if (progress >= 1) this.flight = undefined;
    }
    if (this.invoicePlaying) {
      this.invoiceTime += elapsed;
      if (this.invoiceTime >= invoiceWholeAt) {
        this.invoiceTime = stillTime;
        this.invoicePlaying = false;
      }
    }
  }

  /** No frames come for a while (the picture rests or the window is hidden): the next one starts from here. */
  pause(): void {
    this.lastFrame = undefined;
  }
}
