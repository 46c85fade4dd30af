"""The real program on GNOME Shell 43, run headless from Debian's packages.

GNOME Shell needs a system bus (a private permissive one here) and starts in the overview,
left with Escape through Mutter's RemoteDesktop, which also gives the headless seat its
keyboard and pointer. The tray is the AppIndicator extension's; screenshots are allowed to
callers that own one of the Shell's allow-listed names, so the test owns org.gnome.Screenshot.
"""

import json
import shutil
import subprocess
import time
import unittest
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402

from harness import BINARY, pixels_standing_out, wait_until  # noqa: E402
from wayland_session import OPEN_BUS_CONFIG, WaylandTestCase  # noqa: E402

EXTENSION_SOURCE = Path(__file__).resolve().parents[3] / "packaging" / "gnome-shell-extension"
EXTENSION_UUID = "front-program@ombravel.tolvanderik.com"
APPINDICATOR_UUID = "ubuntu-appindicators@ubuntu.com"
LIGHT_PANEL_UUID = "light-panel@tests.ombravel.tolvanderik.com"
# A top bar as a light Shell theme draws it: the Shell loads an extension's style sheet with it.
LIGHT_PANEL = {
    "metadata.json": json.dumps({"uuid": LIGHT_PANEL_UUID, "name": "Light panel", "description": "A light top bar",
                                 "shell-version": ["43"]}),
    "extension.js": "function init() {}\nfunction enable() {}\nfunction disable() {}\n",
    "stylesheet.css": "#panel { background-color: #f0f0f0; } #panel .panel-button { color: #202020; }\n",
}
KEYBINDING_PATH = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/ombravel-timer/"
EXTENSION_NOTE = ("Project suggestions on GNOME need Ombravel's GNOME Shell extension: switch on \"Ombravel\" in the "
                  "Extensions app, then open Ombravel again.")


TOP_BAR_HEIGHT = 32
PANEL_SIZE = (320, 440)


def light_page(pixels, width=1280, height=800):
    """The rectangle of a light page on the dark desktop (4-byte pixels): the rows and columns with
    at least 150 near-white pixels below the top bar; none without. Text, as in a notification
    banner, has too few in any row or column to count."""
    light = lambda offset: min(pixels[offset:offset + 3]) > 240  # noqa: E731
    rows = [row for row in range(TOP_BAR_HEIGHT, height)
            if sum(light((row * width + column) * 4) for column in range(width)) >= 150]
    if not rows:
        return None
    columns = [column for column in range(width)
               if sum(light((row * width + column) * 4) for row in range(rows[0], rows[-1] + 1)) >= 150]
    if not columns:
        return None
    return {"x": columns[0], "y": rows[0], "width": columns[-1] - columns[0] + 1, "height": rows[-1] - rows[0] + 1}


def panel_sized(page):
    return abs(page["width"] - PANEL_SIZE[0]) < 40 and abs(page["height"] - PANEL_SIZE[1]) < 40


class GnomeShellTestCase(WaylandTestCase):
    DESKTOP = "GNOME"
    EXTENSIONS = [APPINDICATOR_UUID]

    def start_compositor(self):
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.start_bus("system", OPEN_BUS_CONFIG)
        # Ombravel's extension is installed for this user, as the package installs it for all.
        extensions = self.root / "data" / "gnome-shell" / "extensions"
        shutil.copytree(EXTENSION_SOURCE, extensions / EXTENSION_UUID)
        (extensions / LIGHT_PANEL_UUID).mkdir()
        for name, text in LIGHT_PANEL.items():
            (extensions / LIGHT_PANEL_UUID / name).write_text(text)
        self.gsettings("set", "org.gnome.shell", "enabled-extensions", json.dumps(self.EXTENSIONS).replace('"', "'"))
        self.spawn("gnome-shell", ["gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1280x800",
                                   "--wayland-display", self.env["WAYLAND_DISPLAY"]])
        self.assertTrue(wait_until(lambda: self.owner("org.gnome.Shell"), timeout=15), "GNOME Shell never joined the bus")
        self.assertTrue(wait_until(lambda: self.owner("org.gnome.Mutter.RemoteDesktop"), timeout=10))
        self.remote = self.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)")[0]
        self.remote_call("Start")
        for pressed in (True, False):  # Escape leaves the overview the Shell starts in
            self.remote_call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (0xff1b, pressed)))

    def gsettings(self, *words):
        return subprocess.run(["gsettings", *words], env=self.env, check=True, capture_output=True, text=True).stdout

    def remote_call(self, method, parameters=None):
        self.call("org.gnome.Mutter.RemoteDesktop", self.remote, "org.gnome.Mutter.RemoteDesktop.Session", method,
                  parameters)

    def screenshot(self):
        """The screen through the Shell's screenshot interface, which answers only its allow-listed names."""
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                  GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), "(u)")
        path = self.root / f"shot-{time.monotonic_ns()}.png"
        self.call("org.gnome.Shell", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot", "Screenshot",
                  GLib.Variant("(bbs)", (False, False, str(path))), "(bs)")
        image = GdkPixbuf.Pixbuf.new_from_file(str(path))
        path.unlink()
        pixels = image.get_pixels()
        if image.get_has_alpha():
            return pixels
        # Three bytes a pixel: widen to four, as drawn_page counts.
        return b"".join(pixels[i:i + 3] + b"\xff" for i in range(0, len(pixels), 3))


class GnomeShellTest(GnomeShellTestCase):
    def test_the_main_window_is_drawn(self):
        self.check_main_window_drawn()

    def test_the_tray_item_registers_with_the_appindicator_extension_and_its_menu_reads(self):
        self.check_tray_item_and_menu()

    def test_the_panel_opens_as_a_small_window_inside_the_screen_and_closes_on_focus_loss(self):
        self.start_program("--hidden")
        item = wait_until(self.program_tray_item, timeout=20)
        self.assertTrue(item, "the item never registered")
        # Once the pages have loaded: a panel shown while both are still loading may be left blank.
        self.assertTrue(wait_until((self.data_dir / "store.json").exists))
        self.assertIsNone(light_page(self.screenshot()), "something light on the screen before the panel")
        service, _, path = item.partition("/")
        # A click on the icon, as the AppIndicator extension passes it on: in the top bar, near the right.
        self.call(service, "/" + (path or "StatusNotifierItem"), "org.kde.StatusNotifierItem", "Activate",
                  GLib.Variant("(ii)", (1100, 15)))
        shown = wait_until(lambda: light_page(self.screenshot()), timeout=10, interval=0.5)
        self.assertTrue(shown, "the panel did not appear")
        # Mutter places it (Wayland lets no window choose): whole inside the screen, clear of the top bar,
        # about the panel's size (its light page, less the rounded corners and the buttons' row), and with
        # the dark desktop, no title bar, just above the page.
        self.assertGreaterEqual(shown["x"], 0)
        self.assertGreaterEqual(shown["y"], TOP_BAR_HEIGHT)
        self.assertLessEqual(shown["x"] + shown["width"], 1280)
        self.assertLessEqual(shown["y"] + shown["height"], 800)
        self.assertTrue(panel_sized(shown), shown)
        above = ((shown["y"] - 12) * 1280 + shown["x"] + shown["width"] // 2) * 4
        self.assertLess(max(self.screenshot()[above:above + 3]), 160, "a title bar above the panel")

        # Another window takes the focus with a click (it opens in the middle, where the pointer starts).
        self.show_probe_window()

        def panel_closed():
            for pressed in (True, False):
                self.remote_call("NotifyPointerButton", GLib.Variant("(ib)", (0x110, pressed)))
            page = light_page(self.screenshot())
            return page is None or not panel_sized(page)  # the probe's own light window is larger
        self.assertTrue(wait_until(panel_closed, timeout=20, interval=0.5), "the panel stayed open")

    def test_the_timer_toggle_command_reaches_the_running_program(self):
        self.check_toggle_without_a_program()
        self.check_timer_toggle()

    def test_the_shortcut_is_added_to_gnomes_keyboard_settings_and_removed_again(self):
        driver = self.main_window_session()
        # GNOME 43's portal has no global shortcuts: the desktop's own keyboard settings take the toggle instead.
        self.assertEqual(driver.run_async("return await call('shortcut_enable');"),
                         {"code": "failed", "thrown": "This desktop doesn't let apps use global shortcuts."})
        offer = driver.run_async("return await call('keyboard_shortcut_offer');")
        self.assertEqual(offer, {"desktop": "gnome", "added": False, "line": None})
        self.assertEqual(driver.run_async("return await call('keyboard_shortcut_set', {added: true});")["added"], True)
        self.assertIn(KEYBINDING_PATH, self.gsettings("get", "org.gnome.settings-daemon.plugins.media-keys",
                                                      "custom-keybindings"))
        entry = f"org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:{KEYBINDING_PATH}"
        self.assertEqual(self.gsettings("get", entry, "command").strip(), f"'{BINARY} timer toggle'")
        self.assertEqual(self.gsettings("get", entry, "binding").strip(), "'<Control><Alt><Shift>t'")
        self.assertEqual(driver.run_async("return await call('keyboard_shortcut_set', {added: false});")["added"], False)
        self.assertNotIn(KEYBINDING_PATH, self.gsettings("get", "org.gnome.settings-daemon.plugins.media-keys",
                                                         "custom-keybindings"))
        self.assertEqual(self.gsettings("get", entry, "command").strip(), "''")

    def test_without_the_extension_suggestions_are_off_and_the_tracking_tab_says_how(self):
        driver = self.main_window_session()
        self.assertEqual(driver.run_async("return await call('activity_support');"),
                         {"idle": True, "app": False, "appNote": EXTENSION_NOTE})
        self.assertIsNone(driver.run_async("return await call('activity_sample');")["app"])

    def test_idle_time_grows_without_input_and_falls_with_it(self):
        driver = self.main_window_session()
        sample = lambda: driver.run_async("return await call('activity_sample');")["idleMs"]  # noqa: E731
        first = sample()
        self.assertIsNotNone(first, "GNOME's idle monitor did not answer")
        self.assertTrue(wait_until(lambda: sample() > first + 1000, timeout=10), "idle time did not grow")
        before = sample()
        self.remote_call("NotifyPointerMotionRelative", GLib.Variant("(dd)", (5.0, 5.0)))
        self.assertTrue(wait_until(lambda: sample() < before, timeout=5), "input did not reset idle time")

    def test_a_locked_screen_counts_as_away_even_when_the_mouse_is_bumped(self):
        driver = self.main_window_session()
        sample = lambda: driver.run_async("return await call('activity_sample');")["idleMs"]  # noqa: E731
        shell_idle = lambda: self.call("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",  # noqa: E731
                                       "org.gnome.Mutter.IdleMonitor", "GetIdletime", None, "(t)")[0]
        try:
            self.call("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "Lock")
        except GLib.Error as refused:
            self.skipTest(f"GNOME Shell offers no screen shield in this headless session: {refused.message}")
        self.assertTrue(wait_until(lambda: self.call("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
                                                     "org.gnome.ScreenSaver", "GetActive", None, "(b)")[0], timeout=10),
                        "GNOME Shell did not lock")
        self.remote_call("NotifyPointerMotionRelative", GLib.Variant("(dd)", (5.0, 5.0)))
        # The Shell saw input a moment ago, but the program counts the time since locking.
        self.assertTrue(wait_until(lambda: sample() > shell_idle() + 1000, timeout=10),
                        (sample(), shell_idle()))

    def test_a_notification_reaches_gnome_shells_notification_server(self):
        self.assertTrue(wait_until(lambda: self.owner("org.freedesktop.Notifications"), timeout=10),
                        "GNOME Shell's notification server never came")
        server = self.owner("org.freedesktop.Notifications")
        self.spawn("monitor", ["dbus-monitor", "--address", self.session_bus_address,
                               "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
                               "type='method_return'"])
        log = self.root / "logs" / "monitor.log"
        self.assertTrue(wait_until(lambda: "NameAcquired" in log.read_text(), timeout=5))
        driver = self.main_window_session()
        self.assertTrue(driver.run_async("return await call('notification_allowed');"))
        driver.run_async("await call('notification_show', {title: 'Time to wrap up', body: 'Untracked: 2 h'}); return true;")

        shell = self.owner("org.gnome.Shell")

        def answered(caller_to, answerer):
            """A Notify call sent to `caller_to` carrying the title, and its answer from `answerer`."""
            lines = log.read_text().splitlines()
            for index, line in enumerate(lines):
                if not (line.startswith("method call") and "member=Notify" in line and f"destination={caller_to} " in line):
                    continue
                if not any("Time to wrap up" in later for later in lines[index + 1:index + 8]):
                    continue
                serial = line.split(" serial=")[1].split()[0]
                if any(other.startswith("method return") and f"sender={answerer} " in other and
                       other.endswith(f"reply_serial={serial}") for other in lines[index:]):
                    return True
            return False
        # The program's call reaches the Shell's notification service, which hands it to the Shell itself.
        self.assertTrue(wait_until(lambda: answered("org.freedesktop.Notifications", server), timeout=10),
                        "the notification server did not answer")
        self.assertTrue(wait_until(lambda: answered(shell, shell), timeout=10), "the Shell did not show it")


class TrayIconInTheTopBar:
    """The tray icon as the AppIndicator extension draws it, in the top bar's text colour."""
    TOP_BAR_RIGHT = {"x": 800, "y": 0, "width": 480, "height": 30}

    def standing_out(self):
        return pixels_standing_out(self.screenshot(), 1280 * 4, 4, self.TOP_BAR_RIGHT)

    def test_the_tray_icon_stands_out_from_the_top_bar(self):
        empty = self.standing_out()
        self.start_program("--hidden")
        self.assertTrue(wait_until(self.program_tray_item, timeout=20), "the item never registered")
        # A 16-pixel icon: its ring and hands make well over forty pixels that stand out.
        shown = wait_until(lambda: self.standing_out() - empty > 40, timeout=10, interval=0.5)
        self.assertTrue(shown, f"pixels standing out: {self.standing_out()}, {empty} before the icon")


class GnomeShellTrayIconOnTheDarkTopBarTest(TrayIconInTheTopBar, GnomeShellTestCase):
    pass


class GnomeShellTrayIconOnALightTopBarTest(TrayIconInTheTopBar, GnomeShellTestCase):
    EXTENSIONS = [APPINDICATOR_UUID, LIGHT_PANEL_UUID]


class GnomeShellWithExtensionTest(GnomeShellTestCase):
    EXTENSIONS = [APPINDICATOR_UUID, EXTENSION_UUID]

    def test_the_program_in_front_comes_from_the_shell_extension(self):
        driver = self.main_window_session()
        self.assertEqual(wait_until(lambda: driver.run_async("return await call('activity_support');")["app"],
                                    timeout=10), True)
        self.show_probe_window()

        def probe_in_front():
            # A window opened without an activation token may stay behind: a click on it (the
            # pointer starts in the middle of the screen, where it opens) brings it forward.
            for pressed in (True, False):
                self.remote_call("NotifyPointerButton", GLib.Variant("(ib)", (0x110, pressed)))
            sample = driver.run_async("return await call('activity_sample');")
            return sample if sample["app"] == "org.example.Probe" else None
        sample = wait_until(probe_in_front, timeout=20, interval=0.5)
        self.assertIsNotNone(sample, driver.run_async("return await call('activity_sample');"))


if __name__ == "__main__":
    unittest.main()
