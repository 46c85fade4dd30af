import { expect, it } from 'vitest';
import type { ActivitySpan } from '../host-commands';
import { appendSpans, clipSpans, PENDING_LIMIT, SpanWriter, withOpenSpan } from './log';

const span = (start: number, end: number, app?: string): ActivitySpan => (app === undefined ? { start, end } : { start, end, app });

it.each([
  ['800 ms after the last span of the same application extends it', [span(0, 1000, 'A')], span(1800, 3000, 'A'), [span(0, 3000, 'A')]],
  ['1000 ms after it still does', [span(0, 1000, 'A')], span(2000, 3000, 'A'), [span(0, 3000, 'A')]],
  ['1200 ms after it is a new span', [span(0, 1000, 'A')], span(2200, 3000, 'A'), [span(0, 1000, 'A'), span(2200, 3000, 'A')]],
  ['another application is a new span', [span(0, 1000, 'A')], span(1000, 3000, 'B'), [span(0, 1000, 'A'), span(1000, 3000, 'B')]],
  ['two nameless spans join', [span(0, 1000)], span(1000, 3000), [span(0, 3000)]],
  ['an overlapping span never shortens the last', [span(0, 5000, 'A')], span(1000, 3000, 'A'), [span(0, 5000, 'A')]],
])('appending to the browser log: %s', (_, list, added, expected) => {
  const stored = list.map((item) => ({ ...item }));
  appendSpans(stored, [added]);
  expect(stored).toEqual(expected);
});

it('clipping keeps the spans with some length left in the range', () => {
  expect(clipSpans([span(0, 10, 'A'), span(10, 20), span(20, 30, 'B'), span(40, 50)], 5, 25)).toEqual([span(5, 10, 'A'), span(10, 20), span(20, 25, 'B')]);
});

it.each([
  ['an open span overlapping the range is added, cut to it', span(90, 130, 'A'), [span(0, 50), span(90, 100, 'A')]],
  ['one ending at the range start is not', span(10, 20, 'A'), [span(0, 50)]],
  ['one starting at the range end is not', span(100, 130, 'A'), [span(0, 50)]],
  ['no open span adds nothing', undefined, [span(0, 50)]],
])('the spans of a range: %s', (_, open, expected) => {
  expect(withOpenSpan([span(0, 50)], open, 20, 100)).toEqual(expected);
});

it('a failed write is sent again, in front, with the next one', async () => {
  const sent: ActivitySpan[][] = [];
  let failing = true;
  const writer = new SpanWriter(async (spans) => {
    sent.push(spans);
    if (failing) throw new Error('No space left on device');
  });
  await writer.write([span(0, 10, 'A')]);
  await writer.write([span(10, 20, 'B')]);
  failing = false;
  await writer.write([span(20, 30, 'C')]);
  expect(sent).toEqual([[span(0, 10, 'A')], [span(0, 10, 'A'), span(10, 20, 'B')], [span(0, 10, 'A'), span(10, 20, 'B'), span(20, 30, 'C')]]);
  expect(writer.pending).toEqual([]);
});

it('keeps only the newest 600 unwritten spans', async () => {
  const writer = new SpanWriter(() => Promise.reject(new Error('Read-only file system')));
  for (let second = 0; second < PENDING_LIMIT + 5; second++) await writer.write([span(second, second + 1)]);
  expect(writer.pending).toHaveLength(PENDING_LIMIT);
  expect(writer.pending[0]).toEqual(span(5, 6));
  expect(writer.pending.at(-1)).toEqual(span(PENDING_LIMIT + 4, PENDING_LIMIT + 5));
});

it('two writes failing while both were under way keep both batches', async () => {
  let reject!: (failure: Error) => void;
  const writer = new SpanWriter(() => new Promise((_, fail) => (reject = fail)));
  const first = writer.write([span(0, 10, 'A')]);
  const failFirst = reject;
  const second = writer.write([span(10, 20, 'B')]);
  failFirst(new Error('busy'));
  await first;
  reject(new Error('busy'));
  await second;
  expect(writer.pending).toHaveLength(2);
  expect(writer.pending).toEqual(expect.arrayContaining([span(0, 10, 'A'), span(10, 20, 'B')]));
});
