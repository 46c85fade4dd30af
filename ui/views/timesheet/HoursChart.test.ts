// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { expect, it } from 'vitest';
import { addDays, startOfDay } from '../../core/calendar';
import { at, entry, workStore } from '../../core/fixtures/work-store';
import { dailyChart } from '../../core/reports';
import HoursChart from './HoursChart.svelte';

const twoProjectsOnTuesday = [entry('web', '2026-03-03T09:00', '2026-03-03T10:30'), entry('logo', '2026-03-03T11:00', '2026-03-03T12:00')];

function chartOf(days: number, entries = twoProjectsOnTuesday) {
  const start = at('2026-03-02T00:00');
  const period = { start, end: startOfDay(addDays(start, days)) };
  return dailyChart(workStore(), entries, period, period.end)!;
}

const labels = () => screen.getAllByRole('listitem').map((column) => column.querySelector('.day')!.textContent);
const totals = () => screen.getAllByRole('listitem').map((column) => column.querySelector('.total')?.textContent);
const ticks = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLElement>('.tick')].map((tick) => [tick.textContent, tick.style.bottom]);
const barHeights = (column: number) =>
  [...screen.getAllByRole('listitem')[column].querySelectorAll<HTMLElement>('.bar span')].map((segment) => segment.style.height);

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

it('stacks the projects of a day in proportion to a scale of four hours, with a gridline every hour', () => {
  const { container } = render(HoursChart, { chart: chartOf(7), today: at('2026-03-04T00:00') });
  const segments = [...screen.getAllByRole('listitem')[1].querySelectorAll<HTMLElement>('.bar span')];
  expect(segments.map((segment) => [segment.style.height, segment.style.background])).toEqual([
    ['37.5%', 'rgb(79, 124, 255)'],
    ['25%', 'rgb(139, 124, 255)'],
  ]);
  expect(ticks(container)).toEqual([
    ['0h', '0%'],
    ['1h', '25%'],
    ['2h', '50%'],
    ['3h', '75%'],
    ['4h', '100%'],
  ]);
  expect(totals()).toEqual(['', '2:30', '', '', '', '', '']);
});

it('grows the scale to a day longer than four hours, which keeps its total', () => {
  const entries = [...twoProjectsOnTuesday, entry('web', '2026-03-05T08:00', '2026-03-05T19:00')];
  const { container } = render(HoursChart, { chart: chartOf(7, entries), today: at('2026-03-04T00:00') });
  expect(ticks(container).map(([label]) => label)).toEqual(['0h', '4h', '8h', '12h']);
  expect(barHeights(3)).toEqual([`${(11 / 12) * 100}%`]);
  expect(totals()).toEqual(['', '2:30', '', '11:00', '', '', '']);
});

it('leaves the totals of a long period to the labels of its columns', () => {
  render(HoursChart, { chart: chartOf(14), today: at('2026-03-04T00:00') });
  expect(totals().every((total) => total === undefined)).toBe(true);
  expect(screen.getAllByRole('listitem')[1].getAttribute('aria-label')).toMatch(/: 2:30$/);
});
