"""The real program on KDE's compositor, KWin 5.27, run headless (--virtual) from Debian's package.

Left out: plasmashell (KDE's panel, tray host, notification server and the StatusNotifier
watcher's kded module, 540 MB of packages). Debian's status-notifier-watcher stands in as the
watcher, and mako (a notification server drawn as a layer surface) stands in for KDE's.
"""

import json
import os
import shutil
import subprocess
import unittest

from gi.repository import Gio, GLib

from harness import wait_until
from wayland_session import WaylandTestCase, changed_rect, kwin_binary


def drawn_in(before, after, rect, width=1280):
    """The share of pixels in rect (every second row and column) that differ between two screenshots."""
    changed = total = 0
    for row in range(rect["y"], rect["y"] + rect["height"], 2):
        for column in range(rect["x"], rect["x"] + rect["width"], 2):
            offset = (row * width + column) * 4
            total += 1
            changed += before[offset:offset + 3] != after[offset:offset + 3]
    return changed / total


class KWinTestCase(WaylandTestCase):
    DESKTOP = "KDE"
    ACTIVATION_ENVIRONMENT = WaylandTestCase.ACTIVATION_ENVIRONMENT + ("QT_QPA_PLATFORM", "KDE_FULL_SESSION")

    def start_compositor(self):
        self.env.update(QT_QPA_PLATFORM="wayland", KDE_FULL_SESSION="true")
        (self.root / "config" / "kscreenlockerrc").write_text("[Daemon]\nAutolock=false\nLockOnResume=false\n")
        self.spawn("kwin", [str(kwin_binary(self.root)), "--virtual", "--width", "1280", "--height", "800",
                            "--socket", self.env["WAYLAND_DISPLAY"]],
                   KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
        socket = self.root / "runtime" / self.env["WAYLAND_DISPLAY"]
        self.assertTrue(wait_until(socket.exists, timeout=10), "KWin never opened its socket")
        self.assertTrue(wait_until(lambda: self.owner("org.kde.KWin"), timeout=10), "KWin never joined the bus")

    def screenshot_interface_ready(self):
        try:
            xml = self.bus.call_sync("org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.freedesktop.DBus.Introspectable",
                                     "Introspect", None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 2000,
                                     None).unpack()[0]
        except GLib.Error:
            return False
        return "org.kde.KWin.ScreenShot2" in xml

    def screenshot(self):
        """The whole workspace through KWin's screenshot interface, as 4-byte pixels."""
        # KWin loads its screenshot effect a moment after it joins the bus.
        self.assertTrue(wait_until(self.screenshot_interface_ready, timeout=10), "KWin offers no screenshot interface")
        read_end, write_end = os.pipe()
        fds = Gio.UnixFDList.new()
        index = fds.append(write_end)
        os.close(write_end)
        reply, _ = self.bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
            GLib.Variant("(a{sv}h)", ({}, index)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
        del fds  # its copy of the write end, so the pipe can end
        info = reply.unpack()[0]
        size = info["stride"] * info["height"]
        data = b""
        with os.fdopen(read_end, "rb") as pipe:
            while len(data) < size:
                chunk = pipe.read(size - len(data))
                if not chunk:
                    break
                data += chunk
        return data


class KWinSessionTest(KWinTestCase):
    def setUp(self):
        super().setUp()
        self.spawn("watcher", ["status-notifier-watcher"])

    def test_the_main_window_is_drawn(self):
        self.check_main_window_drawn()

    def test_the_tray_item_registers_with_the_watcher_and_its_menu_reads(self):
        self.check_tray_item_and_menu()

    def test_the_timer_toggle_command_reaches_the_running_program(self):
        self.check_toggle_without_a_program()
        self.check_timer_toggle()

    def test_the_portal_binds_the_shortcut_once_and_says_where_to_choose_its_key(self):
        monitor = self.spawn("monitor", ["dbus-monitor", "--address", self.session_bus_address,
                                         "type='method_call',interface='org.freedesktop.portal.GlobalShortcuts'"])
        self.assertTrue(wait_until(lambda: "NameAcquired" in (self.root / "logs" / "monitor.log").read_text(), timeout=5))
        driver = self.main_window_session()
        # KDE's portal binds the shortcut without a key and answers with none: the user picks it in System Settings.
        note = {"thrown": "Choose a key for Ombravel's \"Start or stop the timer\" in System Settings, Shortcuts."}
        self.assertEqual(wait_until(lambda: (lambda answer: answer if answer == note else None)(
            driver.run_async("return await call('shortcut_enable');")), timeout=20), note)
        self.assertEqual(driver.run_async("return await call('shortcut_enable');"), note, "enabling twice binds nothing more")

        def calls():
            log = (self.root / "logs" / "monitor.log").read_text()
            return [line.rsplit("member=", 1)[1] for line in log.splitlines() if line.startswith("method call")]
        self.assertEqual(wait_until(lambda: calls() if len(calls()) >= 4 else None, timeout=5),
                         ["CreateSession", "ListShortcuts", "BindShortcuts", "ListShortcuts"])
        self.assertTrue(monitor.poll() is None)

    def test_the_program_in_front_comes_from_a_kwin_script(self):
        driver = self.main_window_session()
        self.show_probe_window()
        # Python runs the probe: its window's class (the Wayland app id) names it, as on X11.
        sample = wait_until(lambda: (lambda sample: sample if sample["app"] == "org.example.Probe" else None)(
            driver.run_async("return await call('activity_sample');")), timeout=20)
        self.assertIsNotNone(sample, driver.run_async("return await call('activity_sample');"))
        self.assertEqual(driver.run_async("return await call('activity_support');")["app"], True)

        # Only KWin's reports count.
        reporter = next(name for name in self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                   "ListNames", None, "(as)")[0]
                        if name.startswith(":") and self.pid_of(name) in self.program_pids())
        with self.assertRaises(GLib.Error) as refused:
            self.call(reporter, "/com/tolvanderik/ombravel/FrontProgram", "com.tolvanderik.ombravel.FrontProgram",
                      "Report", GLib.Variant("(is)", (os.getpid(), "Forged")))
        self.assertIn("Only KWin reports the program in front.", str(refused.exception))
        self.assertEqual(driver.run_async("return await call('activity_sample');")["app"], "org.example.Probe")

    def test_idle_time_comes_from_kwins_idle_protocol(self):
        driver = self.main_window_session()
        sample = lambda: driver.run_async("return await call('activity_sample');")["idleMs"]  # noqa: E731
        first = sample()
        self.assertIsNotNone(first, "KWin's ext-idle-notify-v1 did not answer (its screen saver answers NotSupported)")
        self.assertTrue(wait_until(lambda: sample() > first + 1500, timeout=10), "idle time did not grow")
        self.assertTrue(driver.run_async("return await call('activity_support');")["idle"])
        before = sample()
        typed = subprocess.run(["wtype", "-k", "shift"], env=self.env, capture_output=True, text=True)
        if typed.returncode != 0:
            self.skipTest("no synthetic input here to see idle time fall: " + typed.stderr.strip())
        self.assertTrue(wait_until(lambda: sample() < before, timeout=5), "input did not reset idle time")

    def test_the_panel_opens_against_the_tray_edge_as_a_layer_surface_and_closes_on_focus_loss(self):
        self.start_program("--hidden")
        item = wait_until(self.program_tray_item, timeout=20)
        self.assertTrue(item, "the item never registered")
        # Once the pages have loaded: a panel shown while both are still loading may be left blank.
        self.assertTrue(wait_until((self.data_dir / "store.json").exists))
        service, _, path = item.partition("/")
        empty = self.screenshot()
        # A click on an icon in a bottom panel's tray, near the right end, as Plasma's default is.
        self.call(service, "/" + (path or "StatusNotifierItem"), "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (1200, 785)))
        shown = wait_until(lambda: (lambda area: area and area["height"] > 200 and area)(
            changed_rect(empty, self.screenshot(), 1280, 800)), timeout=10, interval=0.5)
        self.assertTrue(shown, "the panel did not appear")
        # Flush against the bottom edge (no panel reserves it here) and the right one, as near the click as
        # fits: where a layer surface is anchored, never where KWin places a window.
        self.assertLess(abs(shown["y"] + shown["height"] - 800), 4, shown)
        self.assertGreaterEqual(shown["x"], 0)
        self.assertLessEqual(shown["x"] + shown["width"], 1280)
        self.assertLess(abs(shown["x"] + shown["width"] - 1280), 4, shown)

        self.show_probe_window()
        closed = wait_until(lambda: drawn_in(empty, self.screenshot(), shown) < 0.01, timeout=10, interval=0.5)
        self.assertTrue(closed, "the panel stayed open when another window took the focus")

    def test_a_notification_reaches_kdes_notification_server(self):
        self.skipTest("KDE's notification server is part of plasmashell, which these tests keep out "
                      "(mako stands in below)")

    def test_a_notification_reaches_mako_standing_in_for_kdes_server(self):
        if shutil.which("mako") is None:
            self.skipTest("mako is not installed (scripts/setup.sh installs it)")
        # mako, a notification server drawn as a layer surface, which KWin offers too.
        self.spawn("mako", ["mako"])
        self.assertTrue(wait_until(lambda: self.owner("org.freedesktop.Notifications"), timeout=10), "mako did not start")
        driver = self.main_window_session()
        driver.run_async("await call('notification_show', {title: input[0], body: input[1]}); return true;",
                         "Wrap up your day", "Today: 1h tracked.")
        listed = lambda: json.loads(subprocess.run(  # noqa: E731
            ["makoctl", "list"], env=self.env, capture_output=True, text=True, check=True).stdout)["data"][0]
        shown = wait_until(lambda: listed() and listed()[0], timeout=5)
        self.assertTrue(shown, "mako shows no notification")
        self.assertEqual((shown["app-name"]["data"], shown["summary"]["data"], shown["body"]["data"]),
                         ("Ombravel", "Wrap up your day", "Today: 1h tracked."))


if __name__ == "__main__":
    unittest.main()
