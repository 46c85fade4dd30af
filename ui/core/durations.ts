// Durations are seconds; these are the four ways the interface writes them.

function pad2(value: number): string {
  return String(value).padStart(2, '0');
}

function wholeSeconds(seconds: number): number {
  return Math.max(0, Math.floor(seconds));
}

/** h:mm:ss with unpadded, unlimited hours (309 gives 0:05:09); negative counts as 0. */
export function formatClock(seconds: number): string {
  const total = wholeSeconds(seconds);
  const hours = Math.floor(total / 3600);
  return `${hours}:${pad2(Math.floor((total % 3600) / 60))}:${pad2(total % 60)}`;
}

/** h:mm with the seconds cut off (3959 gives 1:05); negative counts as 0. */
export function formatHoursMinutes(seconds: number): string {
  const minutes = Math.floor(wholeSeconds(seconds) / 60);
  return `${Math.floor(minutes / 60)}:${pad2(minutes % 60)}`;
}

/** Hours with two decimals, rounded to the nearest 36 seconds with halves up (4500 gives 1.25). */
export function formatDecimalHours(seconds: number): string {
  const hundredths = Math.floor((seconds + 18) / 36);
  const sign = hundredths < 0 ? '-' : '';
  const size = Math.abs(hundredths);
  return `${sign}${Math.floor(size / 100)}.${pad2(size % 100)}`;
}

/** Whole minutes as "1h 5m", "45m" or "2h"; negative counts as 0. */
export function formatShortDuration(seconds: number): string {
  const minutes = Math.floor(wholeSeconds(seconds) / 60);
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  if (hours === 0) return `${rest}m`;
  if (rest === 0) return `${hours}h`;
  return `${hours}h ${rest}m`;
}
