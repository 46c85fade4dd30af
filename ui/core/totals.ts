// Invoice arithmetic: every invoice view, the PDF and the list sums take their numbers from here.

/** Integer quotient n ÷ d rounded to the nearest integer, halves away from zero; d > 0. */
export function divideRoundHalfAway(n: bigint, d: bigint): bigint {
  const magnitude = (n < 0n ? -n : n) + d / 2n;
  const quotient = magnitude / d;
  return n < 0n ? -quotient : quotient;
}

/** Rounds an entry's duration up to the rounding step; a zero-length entry stays 0. */
export function roundEntrySeconds(seconds: number, roundingMinutes: number): number {
  const whole = Math.floor(seconds + 0.5);
  if (!(whole > 0)) return 0;
  const step = Math.max(1, roundingMinutes) * 60;
  return Math.ceil(whole / step) * step;
}

/**
 * Money for a duration at an hourly rate, rounded to the currency unit. Exact mode multiplies
 * milliseconds by the rate as big integers, whose product can pass 2^53 (and 2^64); plain mode
 * repeats the floating-point formula older invoices were made with, so their totals do not change.
 */
export function hourlyAmount(seconds: number, rateCents: number, unit = 1, exact = true): number {
  const step = Math.max(1, unit);
  if (!exact) {
    const amount = Math.floor((seconds / 3600) * rateCents / step + 0.5) * step;
    return Number.isFinite(amount) ? amount : 0;
  }
  const milliseconds = Math.round(seconds * 1000);
  if (!Number.isFinite(milliseconds)) return 0;
  const quotient = divideRoundHalfAway(BigInt(milliseconds) * BigInt(Math.round(rateCents)), BigInt(3_600_000 * step));
  return Number(quotient) * step;
}
