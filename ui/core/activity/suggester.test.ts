import { describe, expect, it } from 'vitest';
import { at, entry, workStore } from '../fixtures/work-store';
import type { ActivitySpan } from '../host-commands';
import type { Entry } from '../document/store-types';
import { countedApp, ProjectSuggester } from './suggester';

const NOW = at('2026-03-10T18:00');
/** "HH:MM[:SS]" on the day of NOW. */
const t = (time: string) => at(`2026-03-10T${time}`);
const span = (start: string, end: string, app?: string): ActivitySpan => ({ start: t(start), end: t(end), ...(app ? { app } : {}) });

/** A suggester that learned from the entries and a day of spans. */
function learned(entries: Entry[], spans: ActivitySpan[]): ProjectSuggester {
  const store = workStore();
  store.entries = entries;
  return ProjectSuggester.build(store, spans, NOW);
}

const figmaOnWeb = () => learned([entry('web', '2026-03-10T09:00', '2026-03-10T11:00')], [span('09:00', '11:00', 'Figma')]);

it.each<[string, () => ProjectSuggester, ActivitySpan[], string | undefined]>([
  ['activity in an application learned with a project suggests it', figmaOnWeb, [span('12:00', '12:02', 'Figma')], 'web'],
  ['a minute of it is enough', figmaOnWeb, [span('12:00', '12:01', 'Figma')], 'web'],
  ['40 seconds are not', figmaOnWeb, [span('12:00', '12:00:40', 'Figma')], undefined],
  ['an application never learned says nothing', figmaOnWeb, [span('12:00', '12:30', 'Slack')], undefined],
  [
    'the project with more than half of the activity wins',
    () =>
      learned(
        [entry('web', '2026-03-10T09:00', '2026-03-10T10:00'), entry('logo', '2026-03-10T10:00', '2026-03-10T11:00')],
        [span('09:00', '10:00', 'Figma'), span('10:00', '11:00', 'Slack')],
      ),
    [span('12:00', '12:03', 'Figma'), span('12:03', '12:04', 'Slack')],
    'web',
  ],
  [
    'an even share suggests nothing',
    () =>
      learned(
        [entry('web', '2026-03-10T09:00', '2026-03-10T10:00'), entry('logo', '2026-03-10T10:00', '2026-03-10T11:00')],
        [span('09:00', '11:00', 'Figma')],
      ),
    [span('12:00', '12:10', 'Figma')],
    undefined,
  ],
  [
    'an application shared between projects counts for each in proportion',
    () =>
      learned(
        [entry('web', '2026-03-10T09:00', '2026-03-10T10:30'), entry('logo', '2026-03-10T10:30', '2026-03-10T11:00')],
        [span('09:00', '11:00', 'Figma')],
      ),
    [span('12:00', '12:10', 'Figma')],
    'web',
  ],
  [
    'an archived project is never learned',
    () => learned([entry('old', '2026-03-10T09:00', '2026-03-10T11:00')], [span('09:00', '11:00', 'Figma')]),
    [span('12:00', '12:10', 'Figma')],
    undefined,
  ],
  [
    'entries that started more than 30 days ago are not learned',
    () => {
      const old = entry('web', '2026-02-08T09:00', '2026-02-08T11:00');
      return learned([old], [{ start: old.start, end: old.end!, app: 'Figma' }]);
    },
    [span('12:00', '12:10', 'Figma')],
    undefined,
  ],
  [
    'the running entry is not learned',
    () => learned([entry('web', '2026-03-10T09:00')], [span('09:00', '11:00', 'Figma')]),
    [span('12:00', '12:10', 'Figma')],
    undefined,
  ],
  [
    'excluded applications are never learned',
    () => learned([entry('web', '2026-03-10T09:00', '2026-03-10T11:00')], [span('09:00', '11:00', 'Ombravel')]),
    [span('12:00', '12:10', 'Ombravel')],
    undefined,
  ],
])('%s', (_, build, spans, expected) => {
  expect(build().suggest(spans)).toBe(expected);
});

it('learns the overlap of every span with every entry it meets', () => {
  const suggester = learned(
    [entry('web', '2026-03-10T09:00', '2026-03-10T12:00'), entry('logo', '2026-03-10T09:30', '2026-03-10T10:00')],
    [span('08:00', '09:15', 'Figma'), span('09:45', '10:15', 'Figma'), span('11:00', '13:00', 'Code'), span('13:00', '14:00', 'Code')],
  );
  const MINUTE = 60_000;
  expect(suggester.weights).toEqual(
    new Map([
      ['Figma', new Map([['web', 45 * MINUTE], ['logo', 15 * MINUTE]])],
      ['Code', new Map([['web', 60 * MINUTE]])],
    ]),
  );
});

describe('countedApp', () => {
  it.each([
    ['this program', ['ombravel', 'Ombravel']],
    ['Windows', ['explorer', 'ShellExperienceHost', 'SearchHost', 'StartMenuExperienceHost', 'LockApp']],
    ['GNOME', ['gnome-shell', 'nautilus']],
    ['KDE', ['plasmashell', 'dolphin']],
    ['Xfce', ['xfdesktop', 'xfce4-panel', 'wrapper-2.0', 'xfce4-appfinder', 'Thunar', 'thunar']],
    ['Cinnamon', ['cinnamon', 'nemo', 'nemo-desktop']],
    ['MATE', ['mate-panel', 'caja']],
    ['LXQt and LXDE', ['lxqt-panel', 'lxqt-runner', 'pcmanfm-qt', 'lxpanel', 'pcmanfm']],
    ['Budgie', ['budgie-panel']],
  ])('leaves out the desktop programs of %s', (_, apps) => {
    expect(apps.map((app) => countedApp(span('12:00', '12:10', app)))).toEqual(apps.map(() => undefined));
  });

  it('counts the programs people work in, the desktops’ own terminals and editors too', () => {
    const apps = ['Figma', 'firefox', 'xfce4-terminal', 'mate-terminal', 'mousepad'];
    expect(apps.map((app) => countedApp(span('12:00', '12:10', app)))).toEqual(apps);
  });
});
