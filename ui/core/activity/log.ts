// The activity log as the interface sees it: spans read back for a range together with
// the activity the tracker has not written yet, writes that keep failed batches for the
// next try, and the single list that stands in for the log outside the program.

import type { ActivitySpan } from '../host-commands';

/** The key of the list that stands in for the log in the browser's storage. */
export const browserLogKey = 'ombravel-activity';

/** Unwritten spans kept in memory while the log cannot be written; older ones are dropped. */
export const PENDING_LIMIT = 600;
/** A span starting this soon after the last one of the same application continues it. */
const JOIN_GAP_MS = 1000;

/** The spans of a stored list that anything may have changed: elements that are not spans are left out. */
export function readSpans(value: unknown): ActivitySpan[] {
  if (!Array.isArray(value)) return [];
  const spans: ActivitySpan[] = [];
  for (const element of value as unknown[]) {
    if (typeof element !== 'object' || element === null) continue;
    const { start, end, app } = element as Record<string, unknown>;
    if (!Number.isFinite(start) || !Number.isFinite(end) || (app !== undefined && typeof app !== 'string')) continue;
    spans.push(app === undefined ? { start: start as number, end: end as number } : { start: start as number, end: end as number, app });
  }
  return spans;
}

/** The spans cut to the range, keeping those with some length left. */
export function clipSpans(spans: readonly ActivitySpan[], from: number, to: number): ActivitySpan[] {
  const clipped: ActivitySpan[] = [];
  for (const span of spans) {
    const start = Math.max(span.start, from);
    const end = Math.min(span.end, to);
    if (start < end) clipped.push({ ...span, start, end });
  }
  return clipped;
}

/** What the log holds for the range plus the tracker's unwritten span, cut to the range. */
export function withOpenSpan(read: readonly ActivitySpan[], open: ActivitySpan | undefined, from: number, to: number): ActivitySpan[] {
  if (!open || open.end <= from || open.start >= to) return [...read];
  return [...read, ...clipSpans([open], from, to)];
}

/** Adds spans to a stored list: one that touches the last span of the same application extends it. */
export function appendSpans(list: ActivitySpan[], spans: readonly ActivitySpan[]): void {
  for (const span of spans) {
    const last = list.at(-1);
    if (last && last.app === span.app && span.start - last.end <= JOIN_GAP_MS) last.end = Math.max(last.end, span.end);
    else list.push({ ...span });
  }
}

/**
 * Sends spans to the log. A batch that fails goes back in front of the ones waiting and
 * is sent again with the next write; only the newest spans are kept.
 */
export class SpanWriter {
  pending: ActivitySpan[] = [];
  readonly #append: (spans: ActivitySpan[]) => Promise<unknown>;

  constructor(append: (spans: ActivitySpan[]) => Promise<unknown>) {
    this.#append = append;
  }

  async write(spans: readonly ActivitySpan[]): Promise<void> {
    const batch = [...this.pending, ...spans];
    this.pending = [];
    try {
      await this.#append(batch);
    } catch {
      this.pending = [...batch, ...this.pending].slice(-PENDING_LIMIT);
    }
  }

  /** Forgets what waits (the history was deleted, so it must not come back). */
  drop(): void {
    this.pending = [];
  }
}
