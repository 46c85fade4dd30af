// The welcome tour's pages: a heading in a plain and an accented part, a paragraph, and
// the keys that go with it.

export interface TourPage {
  heading: string;
  accent: string;
  text: string;
  /** "Ctrl+N new entry": the first word is the key, the rest says what it does. */
  keys: string[];
}

export const tourPages: readonly TourPage[] = [
  {
    heading: 'Track from the ',
    accent: 'system tray',
    text: 'Press play on a project from the tray or the timesheet. The timer keeps running when you close the window, and through restarts.',
    keys: ['Ctrl+Alt+Shift+T start or stop'],
  },
  {
    heading: 'Every hour, ',
    accent: 'in one place',
    text: 'The timesheet groups your time by day, with an hours-by-day chart, search and filters. Fix any entry, or add one you forgot.',
    keys: ['Ctrl+N new entry'],
  },
  {
    heading: 'Clients carry ',
    accent: 'the rate',
    text: 'Each client has a rate, a currency and payment terms. Projects sit under them with their own color, and can override the rate.',
    keys: ['Ctrl+2 clients', 'Ctrl+3 projects'],
  },
  {
    heading: 'Hours become ',
    accent: 'an invoice',
    text: 'Pick a client and a period. Ombravel rounds each entry to 1, 6 or 15 minutes, adds tax, numbers the invoice and exports a PDF.',
    keys: ['Ctrl+Shift+N new invoice'],
  },
  {
    heading: 'Everything is ',
    accent: 'a keystroke away',
    text: 'Jump between sections, start and stop the clock, and bill without reaching for the mouse.',
    keys: ['Ctrl+1–4 sections', 'Ctrl+N entry', 'Ctrl+, settings'],
  },
  {
    heading: 'Start ',
    accent: 'the clock',
    text: 'Ombravel lives in your system tray. Add a client and a project, press play, and your first invoice is a few hours away. This tour stays in the sidebar under Welcome Tour.',
    keys: ['Ctrl+2 clients', 'Ctrl+Alt+Shift+T start the timer'],
  },
];

/** "01 / 06" for the first of six pages. */
export function pageCounter(index: number, count: number): string {
  const twoDigits = (value: number) => String(value).padStart(2, '0');
  return `${twoDigits(index + 1)} / ${twoDigits(count)}`;
}

/** The key cap and what the key does. */
export function splitKeyHint(hint: string): { key: string; action: string } {
  const space = hint.indexOf(' ');
  return space < 0 ? { key: hint, action: '' } : { key: hint.slice(0, space), action: hint.slice(space + 1) };
}
