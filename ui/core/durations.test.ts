import { describe, expect, it } from 'vitest';
import { formatClock, formatDecimalHours, formatHoursMinutes, formatShortDuration } from './durations';

describe('formatClock', () => {
  it.each([
    [309, '0:05:09'],
    [97_200, '27:00:00'],
    [3_599.9, '0:59:59'],
    [0, '0:00:00'],
    [-5, '0:00:00'],
  ])('%d seconds show as %s', (seconds, text) => {
    expect(formatClock(seconds)).toBe(text);
  });
});

describe('formatHoursMinutes', () => {
  it.each([
    [3_959, '1:05'],
    [59, '0:00'],
    [360_000, '100:00'],
    [-60, '0:00'],
  ])('%d seconds show as %s', (seconds, text) => {
    expect(formatHoursMinutes(seconds)).toBe(text);
  });
});

describe('formatDecimalHours', () => {
  it.each([
    [4_500, '1.25'],
    [54, '0.02'],
    [17, '0.00'],
    [18, '0.01'],
    [3_599, '1.00'],
    [360_000, '100.00'],
    [-18, '0.00'],
    [-54, '-0.01'],
  ])('%d seconds show as %s', (seconds, text) => {
    expect(formatDecimalHours(seconds)).toBe(text);
  });
});

describe('formatShortDuration', () => {
  it.each([
    [3_900, '1h 5m'],
    [2_700, '45m'],
    [7_200, '2h'],
    [7_259, '2h'],
    [59, '0m'],
    [-30, '0m'],
  ])('%d seconds show as %s', (seconds, text) => {
    expect(formatShortDuration(seconds)).toBe(text);
  });
});
