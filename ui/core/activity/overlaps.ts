// Finding the records that overlap a range among many, without looking at all of them.

interface Timed {
  start: number;
  end: number;
}

/** Records sorted by start; a search walks back from the range's end only while a record could still reach it. */
export class StartIndex<T extends Timed> {
  readonly sorted: readonly T[];
  /** The latest end among the records up to each index. */
  readonly #reach: number[] = [];

  constructor(records: readonly T[]) {
    this.sorted = [...records].sort((a, b) => a.start - b.start);
    for (const [index, record] of this.sorted.entries()) this.#reach.push(Math.max(record.end, this.#reach[index - 1] ?? -Infinity));
  }

  /** The records that start before `to` and end after `from`, in order of start. */
  overlapping(from: number, to: number): T[] {
    const found: T[] = [];
    for (let index = this.#firstStartingAt(to) - 1; index >= 0 && this.#reach[index] > from; index--) {
      if (this.sorted[index].end > from) found.push(this.sorted[index]);
    }
    return found.reverse();
  }

  #firstStartingAt(time: number): number {
    let low = 0;
    let high = this.sorted.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (this.sorted[middle].start < time) low = middle + 1;
      else high = middle;
    }
    return low;
  }
}
