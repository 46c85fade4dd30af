// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { expect, it } from 'vitest';
import { addDays, startOfDay } from '../../core/calendar';
import { at, entry, workStore } from '../../core/fixtures/work-store';
import { dailyChart } from '../../core/reports';
import HoursChart from './HoursChart.svelte';

function chartOf(days: number) {
  const start = at('2026-03-02T00:00');
  const period = { start, end: startOfDay(addDays(start, days)) };
  const entries = [entry('web', '2026-03-03T09:00', '2026-03-03T10:30'), entry('logo', '2026-03-03T11:00', '2026-03-03T12:00')];
  return dailyChart(workStore(), entries, period, period.end)!;
}

const labels = () => screen.getAllByRole('listitem').map((column) => column.querySelector('.day')!.textContent);

it('names each day of a short period, titles the columns with their totals and marks today', () => {
  render(HoursChart, { chart: chartOf(7), today: at('2026-03-04T00:00') });
  expect(labels().every((label) => label !== '')).toBe(true);
  expect(screen.getByRole('list').style.gap).toBe('12px');
  expect(screen.getAllByRole('listitem')[1].title).toMatch(/: 2:30$/);
  expect(screen.getAllByRole('listitem')[2].querySelector('.today')).not.toBeNull();
});

it('labels every third day of a longer period with its day of the month', () => {
  render(HoursChart, { chart: chartOf(14), today: at('2026-03-04T00:00') });
  expect(labels()).toEqual(['2', '', '', '5', '', '', '8', '', '', '11', '', '', '14', '']);
  expect(screen.getByRole('list').style.gap).toBe('4px');
});

it('stacks the projects of a day in proportion to the scale', () => {
  render(HoursChart, { chart: chartOf(7), today: at('2026-03-04T00:00') });
  const segments = [...screen.getAllByRole('listitem')[1].querySelectorAll<HTMLElement>('.bar span')];
  expect(segments.map((segment) => [segment.style.height, segment.style.background])).toEqual([
    ['37.5%', 'rgb(79, 124, 255)'],
    ['25%', 'rgb(139, 124, 255)'],
  ]);
});
