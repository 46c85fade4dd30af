import { expect, test, type Page } from '@playwright/test';
import type { KeyboardShortcutOffer, SyncStatus } from '../core/host-commands';
import { expectAccessible, openInFakeHost } from './support';

// The settings rows that ask the program for its services: starting at login, the timer
// shortcut, updates, the logo, notifications, the data folder and the feedback page. No
// program runs around a browser page, so a small stand-in answers the commands the way
// the host does and records them; the host's side has its own tests in the real program.

test.use({ locale: 'en-US' });

interface FakeOptions {
  autostart?: boolean;
  /** Another program holds Ctrl+Alt+Shift+T. */
  shortcutTaken?: boolean;
  update?: { version: string; notes: string; installable: boolean } | null;
  /** "system": the build has no update feed. */
  updateSource?: 'feed' | 'system';
  notifications?: boolean;
  /** The desktop whose keyboard settings can run the timer shortcut. */
  keyboard?: 'gnome' | 'sway';
  /** What the host says it can tell about activity. */
  activitySupport?: { idle: boolean; app: boolean; appNote?: string };
}

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Settings' });

/** The commands the stand-in got, by name, with their arguments. */
function calls(page: Page, command?: string): Promise<unknown[][]> {
  return page.evaluate((command) => {
    const all = window.__fakeHost!.calls.map((call) => [call.command, call.args]);
    return command ? all.filter(([name]) => name === command) : all;
  }, command);
}

async function openInProgram(page: Page, options: FakeOptions = {}): Promise<void> {
  await page.addInitScript((options: FakeOptions) => {
    let autostart = options.autostart ?? false;
    let logo: string | null = null;
    let keyboardAdded = false;
    let syncStatus: SyncStatus = {
      folder: null,
      device: null,
      name: null,
      peers: [],
      lastMerged: null,
      problem: null,
    };
    const keyboardOffer = (): KeyboardShortcutOffer => ({
      desktop: options.keyboard ?? 'none',
      added: keyboardAdded,
      line: options.keyboard === 'sway' ? 'bindsym Ctrl+Alt+Shift+t exec /usr/bin/ombravel timer toggle' : null,
    });
    window.__fakeHostSetUp = {
      answers: {
        set_store: (args, host) => {
          sessionStorage.setItem('fake-store', args.json);
          return host.writeStore(args);
        },
        tray_shown: () => true,
        start_panel: () => null,
        drawn: () => null,
        show_main: () => null,
        api_info: () => ({ enabled: false, port: 47821, token: '', listening: false, error: null }),
        activity_support: () => options.activitySupport ?? { idle: true, app: false },
        activity_sample: () => ({ idleMs: 0, app: null }),
        activity_append: () => null,
        activity_read: () => [],
        set_nudge: () => null,
        get_nudge: () => null,
        autostart_enabled: () => autostart,
        autostart_set: (args) => {
          autostart = args.enabled;
          return null;
        },
        shortcut_disable: () => null,
        shortcut_enable: () => {
          if (options.shortcutTaken) throw new Error('Ctrl+Alt+Shift+T is already used by another app.');
          return null;
        },
        keyboard_shortcut_offer: keyboardOffer,
        keyboard_shortcut_set: (args) => {
          keyboardAdded = args.added;
          return keyboardOffer();
        },
        update_source: () => options.updateSource ?? 'feed',
        update_check: () => options.update ?? null,
        // Installing takes as long as the test wants: it never ends here.
        update_install: () => new Promise(() => undefined),
        relaunch: () => null,
        notification_allowed: () => options.notifications ?? true,
        data_dir: () => '/home/ada/.local/share/com.tolvanderik.ombravel',
        reveal_file: () => null,
        open_address: () => null,
        dialog_open: () => '/home/ada/logo.png',
        read_file: () => (window as unknown as { __file: string }).__file,
        save_logo: (args) => {
          logo = args.bytes;
          return null;
        },
        read_logo: () => logo,
        remove_logo: () => {
          logo = null;
          return null;
        },
        // Syncing between computers: the folder the dialog gives, set up with the passphrase the folder takes.
        sync_status: () => syncStatus,
        dialog_folder: () => '/home/ada/Sync',
        sync_setup: (args) => {
          if (args.passphrase !== 'plum orchard') {
            throw new Error("This passphrase doesn't open the library in the sync folder. Enter the passphrase it was set up with.");
          }
          syncStatus = { ...syncStatus, folder: args.folder, device: 'aa', name: 'laptop' };
          return syncStatus;
        },
        sync_off: () => {
          syncStatus = { ...syncStatus, folder: null, device: null, name: null };
          return null;
        },
        sync_read_own: () => null,
        sync_read_base: () => null,
        sync_read: () => [],
        sync_write: () => null,
        sync_write_base: () => null,
        sync_merged: () => null,
      },
      // The document outlives a reload, as the program's file does; its user has seen the welcome tour.
      options: { store: sessionStorage.getItem('fake-store') ?? '{"settings": {"didOnboard": true}}' },
    };
  }, options);
  await openInFakeHost(page);
}

async function openGeneral(page: Page): Promise<void> {
  await page.keyboard.press('Control+,');
  await dialog(page).getByRole('tab', { name: 'General' }).click();
}

test('the timer shortcut is taken at start, given back when switched off, and a taken one says so and stays on', async ({ page }) => {
  await openInProgram(page, { shortcutTaken: true });
  await expect.poll(async () => (await calls(page)).filter(([name]) => String(name).startsWith('shortcut_')).map(([name]) => name)).toEqual([
    'shortcut_disable',
    'shortcut_enable',
  ]);
  await openGeneral(page);
  const toggle = dialog(page).getByRole('switch', { name: 'Timer shortcut' });
  await expect(toggle).toBeChecked();
  await expect(toggle).toHaveAccessibleDescription(/Ctrl\+Alt\+Shift\+T starts or stops the timer\s+Ctrl\+Alt\+Shift\+T is already used by another app\./);
  await expectAccessible(page, 'dialog');

  await toggle.uncheck();
  await expect(dialog(page).getByText('Ctrl+Alt+Shift+T is already used by another app.')).toBeHidden();
  await expect.poll(async () => (await calls(page, 'shortcut_disable')).length).toBe(2);
  expect((await calls(page, 'shortcut_enable')).length).toBe(1);

  // Other changes of the document leave the registration alone: switching the shortcut on
  // again after one is the next registration.
  await dialog(page).getByRole('switch', { name: 'Install automatically' }).uncheck();
  await toggle.check();
  const shortcutCalls = async () => (await calls(page)).map(([name]) => name).filter((name) => String(name).startsWith('shortcut_'));
  await expect
    .poll(shortcutCalls)
    .toEqual(['shortcut_disable', 'shortcut_enable', 'shortcut_disable', 'shortcut_disable', 'shortcut_enable']);
});

test('on GNOME the shortcut can be added to the desktop’s keyboard shortcuts and removed again', async ({ page }) => {
  await openInProgram(page, { keyboard: 'gnome' });
  await openGeneral(page);
  const settings = dialog(page);
  await expect(settings.getByText('GNOME can start or stop the timer with Ctrl+Alt+Shift+T from its own keyboard shortcuts.')).toBeVisible();
  await settings.getByRole('button', { name: 'Add to GNOME' }).click();
  await expect(settings.getByText("Ctrl+Alt+Shift+T is in GNOME's keyboard shortcuts (Settings, Keyboard, Custom Shortcuts).")).toBeVisible();
  await settings.getByRole('button', { name: 'Remove from GNOME' }).click();
  await expect(settings.getByRole('button', { name: 'Add to GNOME' })).toBeVisible();
  expect((await calls(page, 'keyboard_shortcut_set')).map(([, args]) => args)).toEqual([{ added: true }, { added: false }]);
  await expectAccessible(page);
});

test('on sway the line for its config is shown', async ({ page }) => {
  await openInProgram(page, { keyboard: 'sway' });
  await openGeneral(page);
  await expect(dialog(page).getByText('bindsym Ctrl+Alt+Shift+t exec /usr/bin/ombravel timer toggle')).toBeVisible();
  await expect(dialog(page).getByRole('button', { name: 'Add to GNOME' })).toHaveCount(0);
});

test('a desktop without keyboard settings to fill gets no offer', async ({ page }) => {
  await openInProgram(page);
  await openGeneral(page);
  await expect(dialog(page).getByRole('switch', { name: 'Timer shortcut' })).toBeVisible();
  expect((await calls(page, 'keyboard_shortcut_offer')).length).toBe(1);
  await expect(dialog(page).getByText(/add this line|Add to GNOME/)).toHaveCount(0);
});

test('the Tracking tab says why project suggestions are off, in the host’s words where it has them', async ({ page }) => {
  await openInProgram(page);
  await page.keyboard.press('Control+,');
  await dialog(page).getByRole('tab', { name: 'Tracking' }).click();
  await expect(dialog(page).getByText("which this desktop (Wayland) doesn't share with apps")).toBeVisible();

  const gnome = 'Project suggestions on GNOME need Ombravel\'s GNOME Shell extension: switch on "Ombravel" in the Extensions app, then open Ombravel again.';
  await page.close();
  const second = await page.context().newPage();
  await openInProgram(second, { activitySupport: { idle: true, app: false, appNote: gnome } });
  await second.keyboard.press('Control+,');
  await dialog(second).getByRole('tab', { name: 'Tracking' }).click();
  await expect(dialog(second).getByText(gnome)).toBeVisible();
  await expect(dialog(second).getByText("doesn't share with apps")).toHaveCount(0);
});

test('a press of the shortcut runs the timer’s shortcut action', async ({ page }) => {
  await openInProgram(page);
  await expect.poll(async () => (await calls(page, 'shortcut_enable')).length).toBe(1);
  // Nothing was ever tracked, so there is nothing to resume, which the toast says.
  await page.evaluate(() => window.__ombravel!.emit!('shortcut-pressed', null));
  await expect(page.getByText('Start a project once; the shortcut resumes your last entry.')).toBeVisible();
});

test('Launch at login shows and changes the system’s registration', async ({ page }) => {
  await openInProgram(page, { autostart: true });
  await openGeneral(page);
  const toggle = dialog(page).getByRole('switch', { name: 'Launch at login' });
  await expect(toggle).toBeChecked();
  await toggle.uncheck();
  await expect.poll(() => calls(page, 'autostart_set')).toEqual([['autostart_set', { enabled: false }]]);
  await expect(toggle).not.toBeChecked();
});

test('an update found at start shows the banner; Restart to Update saves and installs it', async ({ page }) => {
  await openInProgram(page, { update: { version: '0.19.0', notes: '', installable: true } });
  const banner = page.getByText('Ombravel 0.19.0 is ready.');
  await expect(banner).toBeVisible();
  expect(await calls(page, 'update_install')).toEqual([]);
  await expectAccessible(page);
  await page.getByRole('button', { name: 'Restart to Update' }).click();
  await expect(page.getByText('Installing Ombravel 0.19.0…')).toBeVisible();
  await expect.poll(async () => (await calls(page, 'update_install')).length).toBe(1);
  await openGeneral(page);
  await expect(dialog(page).getByText('Installing 0.19.0…')).toBeVisible();
  await expect(dialog(page).getByRole('button', { name: 'Check for Updates…' })).toBeDisabled();
});

test('without an update the status line says the program is up to date; with automatic updates off nothing is checked at start', async ({ page }) => {
  await openInProgram(page);
  await expect.poll(async () => (await calls(page, 'update_check')).length).toBe(1);
  await openGeneral(page);
  await expect(dialog(page).getByText('Ombravel 0.18.1 is up to date.')).toBeVisible();
  await dialog(page).getByRole('switch', { name: 'Install automatically' }).uncheck();
  await page.evaluate(async () => {
    const { ui } = await import('/views/state/ui.svelte.ts' as string);
    await ui.flush();
  });
  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible();
  await openGeneral(page);
  await expect(dialog(page).getByText('Version 0.18.1')).toBeVisible();
  expect(await calls(page, 'update_check')).toEqual([]);
  await dialog(page).getByRole('button', { name: 'Check for Updates…' }).click();
  await expect(dialog(page).getByText('Ombravel 0.18.1 is up to date.')).toBeVisible();
});

test('a copy without an update feed never checks and says the package manager updates it', async ({ page }) => {
  await openInProgram(page, { updateSource: 'system', update: { version: '0.19.0', notes: '', installable: true } });
  await openGeneral(page);
  await expect(dialog(page).getByText("Updates for this copy of Ombravel come from your system's package manager.")).toBeVisible();
  await expect(dialog(page).getByRole('button', { name: 'Check for Updates…' })).toBeDisabled();
  await expect(dialog(page).getByRole('switch', { name: 'Install automatically' })).toBeDisabled();
  await expect(page.getByText('Ombravel 0.19.0 is ready.')).toBeHidden();
  expect(await calls(page, 'update_check')).toEqual([]);
});

test('Sync between computers asks for a folder and the passphrase twice, then shows this computer; Stop Syncing ends it', async ({ page }) => {
  await openInProgram(page);
  await openGeneral(page);
  await dialog(page).getByRole('button', { name: 'Sync between computers…' }).click();
  await expect(dialog(page)).toContainText('Folder: /home/ada/Sync.');
  await expectAccessible(page, 'dialog');
  await dialog(page).getByLabel('Sync passphrase').fill('plum orchard');
  await dialog(page).getByLabel('Repeat the passphrase').fill('plum orchard');
  await dialog(page).getByRole('button', { name: 'Start Syncing' }).click();
  await expect(dialog(page)).toContainText('Folder /home/ada/Sync This computer laptop Other computers None yet');
  expect(await calls(page, 'sync_setup')).toEqual([['sync_setup', { folder: '/home/ada/Sync', passphrase: 'plum orchard' }]]);
  await expectAccessible(page, 'dialog');

  await dialog(page).getByRole('button', { name: 'Stop Syncing' }).click();
  await expect(dialog(page).getByRole('button', { name: 'Sync between computers…' })).toBeVisible();
  expect((await calls(page, 'sync_off')).length).toBe(1);
});

test('Report an Issue opens the feedback page with the version and system; Show Data Folder reveals the document', async ({ page }) => {
  await openInProgram(page);
  await openGeneral(page);
  await dialog(page).getByRole('button', { name: 'Report an Issue…' }).click();
  await expect.poll(async () => (await calls(page, 'open_address')).length).toBe(1);
  const [[, { address }]] = (await calls(page, 'open_address')) as [string, { address: string }][];
  const url = new URL(address);
  expect(url.searchParams.get('v')).toBe('0.18.1');
  expect(url.searchParams.get('os')).toBe('Linux');
  expect(url.searchParams.get('locale')).toBe('en-US');
  expect(url.searchParams.get('d_app')).toBe('Ombravel Desktop');

  await dialog(page).getByRole('button', { name: 'Show Data Folder' }).click();
  await expect
    .poll(() => calls(page, 'reveal_file'))
    .toEqual([['reveal_file', { path: '/home/ada/.local/share/com.tolvanderik.ombravel/store.json' }]]);
});

/** Makes a JPEG of the size the file the open dialog picks. */
function pickJpeg(page: Page, width: number, height: number): Promise<void> {
  return page.evaluate(
    async ([width, height]) => {
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext('2d')!;
      context.fillStyle = '#6c5ce7';
      context.fillRect(0, 0, width, height);
      const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg' })).arrayBuffer());
      (window as unknown as { __file: string }).__file = btoa(String.fromCharCode(...bytes));
    },
    [width, height],
  );
}

/** The size and kind of the logo the host was given, and whether it is the picked file as it was. */
function savedLogo(page: Page) {
  return page.evaluate(async () => {
    const record = window as unknown as { __file: string };
    const [{ bytes }] = window.__fakeHost!.argsOf('save_logo');
    const raw = Uint8Array.from(atob(bytes), (character) => character.charCodeAt(0));
    const image = await createImageBitmap(new Blob([raw]));
    return { width: image.width, height: image.height, png: raw[0] === 0x89 && raw[1] === 0x50, unchanged: bytes === record.__file };
  });
}

for (const { picked, saved } of [
  { picked: [3000, 1500], saved: { width: 600, height: 300, png: true, unchanged: false } },
  { picked: [500, 400], saved: { width: 500, height: 400, png: false, unchanged: true } },
]) {
  test(`a ${picked.join(' × ')} JPEG logo is stored as ${saved.width} × ${saved.height} ${saved.png ? 'PNG' : 'JPEG'} and shown; Remove deletes it`, async ({ page }) => {
    await openInProgram(page);
    await pickJpeg(page, picked[0], picked[1]);
    await page.keyboard.press('Control+,');
    const settings = dialog(page);
    await settings.getByRole('button', { name: 'Choose…' }).click();
    await expect(settings.getByRole('img', { name: 'Business logo' })).toBeVisible();
    expect(await savedLogo(page)).toEqual(saved);
    await expect(settings.getByRole('button', { name: 'Change…' })).toBeVisible();
    await expectAccessible(page, 'dialog');

    await settings.getByRole('button', { name: 'Remove' }).click();
    await expect(settings.getByRole('button', { name: 'Choose…' })).toBeVisible();
    await expect(settings.getByRole('img', { name: 'Business logo' })).toBeHidden();
    expect((await calls(page, 'remove_logo')).length).toBe(1);
  });
}

test('a file that is no image is refused with the reason', async ({ page }) => {
  await openInProgram(page);
  await page.evaluate(() => ((window as unknown as { __file: string }).__file = btoa('not an image')));
  await page.keyboard.press('Control+,');
  await dialog(page).getByRole('button', { name: 'Choose…' }).click();
  await expect(dialog(page).getByText("Couldn't use that image: it isn't an image this app can read")).toBeVisible();
  expect(await calls(page, 'save_logo')).toEqual([]);
});

test('notifications not allowed offer Allow…, then explain where to turn them on', async ({ page }) => {
  await openInProgram(page, { notifications: false });
  await page.keyboard.press('Control+,');
  await dialog(page).getByRole('tab', { name: 'Permissions' }).click();
  await expect(dialog(page).getByText('Not allowed yet')).toBeVisible();
  await dialog(page).getByRole('button', { name: 'Allow…' }).click();
  await expect(dialog(page).getByText("If nothing happens, turn notifications on for Ombravel in your system's notification settings.")).toBeVisible();
  await expectAccessible(page, 'dialog');
});
