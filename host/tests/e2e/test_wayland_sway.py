"""The real program as a native Wayland client of a real sway 1.7, run headless with waybar's
tray and mako's notifications (see sway_session.py)."""

import json
import subprocess
import time
import unittest

from gi.repository import GLib

from harness import APP_ID, WebDriverSession, pixels_standing_out, wait_until
from sway_session import OUTPUT, RUN_AS, SwayTestCase, changed_area, drawn_share

SAMPLE = "return await call('activity_sample');"


class SwayWindowTest(SwayTestCase):
    def test_the_main_window_is_drawn_and_known_by_the_app_id(self):
        program = self.start()
        view = wait_until(lambda: self.view_of(program))
        self.assertIsNotNone(view, "the main window did not appear")
        self.assertEqual((view["app_id"], view["shell"], view["name"]), (APP_ID, "xdg_shell", "Ombravel"))
        self.assertTrue(view["focused"])
        # Drawn: the page's text and pictures, not one blank colour (a web view that draws nothing is white).
        drawn = wait_until(lambda: (lambda share: share[0] > 0.05 and share[1] > 50 and share)(
            drawn_share(self.screenshot(), view["rect"])), timeout=15)
        self.assertTrue(drawn, f"the window looks blank: {drawn_share(self.screenshot(), view['rect'])}")

    def test_a_second_launch_raises_the_first_window_with_its_activation_token(self):
        program = self.start()
        self.assertTrue(wait_until(lambda: self.view_of(program)))
        other = self.open_window("test-notes")
        self.assertTrue(wait_until(lambda: (self.focused_view() or {}).get("app_id") == "test-notes"))
        # A launcher hands the program it starts a token made for it; the second copy passes it on.
        token = self.activation_token(other)
        self.assertTrue(token)
        second = self.start(env={"XDG_ACTIVATION_TOKEN": token})
        self.assertEqual(second.wait(timeout=15), 0)
        self.assertTrue(wait_until(lambda: (self.focused_view() or {}).get("pid") == program.pid, timeout=5),
                        f"still in front: {self.focused_view()}")


class SwayTrayTest(SwayTestCase):
    def test_the_item_registers_with_waybar_and_its_menu_reads(self):
        program = self.start()
        item = wait_until(lambda: self.own_item(program), timeout=10)
        self.assertTrue(item, f"not registered: {self.registered_items()}")
        identity = self.call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Id")), "(v)")[0]
        self.assertEqual(identity, APP_ID)
        _, (_, _, children) = self.call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                        GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        self.assertEqual([child[1].get("label") for child in children],
                         ["Show Timer", "Open Ombravel", None, "Quit Ombravel"])

    def test_open_from_the_menu_brings_the_main_window_forward_with_the_hosts_token(self):
        program = self.start()
        item = wait_until(lambda: self.own_item(program), timeout=10)
        self.assertTrue(wait_until(lambda: self.view_of(program)))
        other = self.open_window("test-notes")
        self.assertTrue(wait_until(lambda: (self.focused_view() or {}).get("app_id") == "test-notes"))
        # As GNOME's tray does before it passes on a click: a token for the window it shows.
        self.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ProvideXdgActivationToken",
                  GLib.Variant("(s)", (self.activation_token(other),)))
        self.call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                  GLib.Variant("(isvu)", (2, "clicked", GLib.Variant("s", ""), 0)))
        self.assertTrue(wait_until(lambda: (self.focused_view() or {}).get("pid") == program.pid, timeout=5),
                        f"still in front: {self.focused_view()}")

    def test_a_hidden_start_stays_in_the_tray(self):
        program = self.start("--hidden")
        self.assertTrue(wait_until(lambda: self.own_item(program), timeout=10))
        time.sleep(6)  # longer than a start in the tray waits for a tray
        self.assertIsNone(self.view_of(program))


class TrayIconOnBar:
    """The tray icon as waybar draws it, which paints the icon's own colours whatever its style."""
    TRAY = {"x": OUTPUT[0] - 120, "y": OUTPUT[1] - 30, "width": 120, "height": 30}  # the bar's right end

    def standing_out(self):
        shot = self.screenshot()
        return pixels_standing_out(shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels(), self.TRAY)

    def test_the_tray_icon_stands_out_from_the_bar(self):
        empty = self.standing_out()
        program = self.start("--hidden")
        self.assertTrue(wait_until(lambda: self.own_item(program), timeout=10))
        # A 20-pixel icon: its ring and hands make well over forty pixels that stand out.
        shown = wait_until(lambda: self.standing_out() - empty > 40, timeout=10)
        self.assertTrue(shown, f"pixels standing out: {self.standing_out()}, {empty} before the icon")


class SwayTrayIconOnALightBarTest(TrayIconOnBar, SwayTestCase):
    notifications = False
    bar_style = "window#waybar { background: #f0f0f0; color: #202020; }"


class SwayTrayIconOnADarkBarTest(TrayIconOnBar, SwayTestCase):
    notifications = False
    bar_style = "window#waybar { background: #202020; color: #f0f0f0; }"


class SwayPanelTest(SwayTestCase):
    BAR_HEIGHT = 30  # waybar's, at the bottom edge

    def test_the_panel_opens_above_the_bar_as_a_layer_surface_and_closes_on_focus_loss(self):
        program = self.start("--hidden")
        item = wait_until(lambda: self.own_item(program), timeout=10)
        self.assertTrue(item)
        # Once the pages have loaded: a panel shown while both are still loading may be left blank.
        self.assertTrue(wait_until((self.data_dir / "store.json").exists))
        # Focus is the keyboard's: the seat needs one while the panel is open.
        self.spawn("wtype", ["wtype", "-s", "60000", "x"])
        empty = self.screenshot()
        self.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (600, 785)))
        shown = wait_until(lambda: (lambda area: area and area["height"] > 200 and area)(
            changed_area(empty, self.screenshot())), timeout=10)
        self.assertTrue(shown, "the panel did not appear")
        self.assertTrue(wait_until(lambda: drawn_share(self.screenshot(), shown)[0] > 0.05, timeout=10),
                        "the panel is blank")
        # Against the bottom edge, clear of the bar, centred on the click, whole on the output.
        self.assertGreaterEqual(shown["x"], 0)
        self.assertLessEqual(shown["x"] + shown["width"], OUTPUT[0])
        self.assertLess(abs(shown["y"] + shown["height"] - (OUTPUT[1] - self.BAR_HEIGHT)), 4, shown)
        self.assertLess(abs(shown["x"] + shown["width"] // 2 - 600), 12, shown)
        # A layer surface the compositor placed, not a window among the others.
        self.assertEqual([view for view in self.views() if view["pid"] == program.pid], [])

        # Another window takes the focus: the panel closes.
        self.open_window("test-notes")
        self.assertTrue(wait_until(lambda: drawn_share(self.screenshot(), shown)[0] < 0.01, timeout=5),
                        "the panel stayed open")


class SwayWithoutTrayTest(SwayTestCase):
    bar = False

    def test_a_hidden_start_shows_the_main_window_when_nothing_shows_tray_icons(self):
        program = self.start("--hidden")
        view = wait_until(lambda: self.view_of(program), timeout=15)
        self.assertIsNotNone(view, "nothing of the program is visible")
        self.assertEqual(view["app_id"], APP_ID)
        status, errors = self.end_program(program)
        self.assertEqual(status, 0)
        # No XEmbed icon is attempted on Wayland, so GTK has nothing to complain about.
        self.assertNotIn("CRITICAL", errors)

    def end_program(self, program):
        program.terminate()
        _, errors = program.communicate(timeout=10)
        return program.returncode, errors.decode()


class SwayLockTest(SwayTestCase):
    @unittest.skip("the program learns of a locked screen from logind's LockedHint or a ScreenSaver service on the "
                   "session bus; sway offers neither itself, and no logind runs here to lock a session with")
    def test_a_locked_screen_counts_as_away(self):
        pass


class SwayActivityTest(SwayTestCase):
    def setUp(self):
        super().setUp()
        self.driver = WebDriverSession(self, binary=self.binary)
        self.assertTrue(wait_until(lambda: any(view["app_id"] == APP_ID for view in self.views())))

    def sample(self):
        return self.driver.run_async(SAMPLE)

    def test_idle_time_grows_without_input_and_drops_with_it(self):
        self.type_keys()  # the seat's first keyboard
        first = self.sample()["idleMs"]
        self.assertIsNotNone(first, "no idle time on sway")
        time.sleep(2.5)
        later = self.sample()["idleMs"]
        self.assertGreaterEqual(later - first, 1000)
        self.type_keys()
        self.assertTrue(wait_until(lambda: self.sample()["idleMs"] < 1000, timeout=5), self.sample())
        self.assertIs(self.driver.run_async("return await call('activity_support');")["idle"], True)

    def test_the_program_in_front_is_named(self):
        self.open_window("test-notes")
        # The window's program is python3.11, an interpreter: its app id names it better.
        self.assertEqual(wait_until(lambda: self.sample()["app"] == "test-notes" and "test-notes", timeout=5),
                         "test-notes", self.sample())
        self.assertEqual(self.driver.run_async("return await call('activity_support');"), {"idle": True, "app": True})
        self.sway_command(f"[app_id=\"{APP_ID}\"] focus")
        self.assertTrue(wait_until(lambda: self.sample()["app"] == "ombravel", timeout=5), self.sample())

    def test_a_notification_reaches_mako(self):
        self.driver.run_async("await call('notification_show', {title: input[0], body: input[1]}); return true;",
                              "Wrap up your day", "Today: 1h tracked.")
        listed = lambda: json.loads(subprocess.run(  # noqa: E731
            [*RUN_AS, "makoctl", "list"], env=self.env, capture_output=True, text=True, check=True).stdout)["data"][0]
        shown = wait_until(lambda: listed() and listed()[0], timeout=5)
        self.assertTrue(shown, "mako shows no notification")
        self.assertEqual((shown["app-name"]["data"], shown["summary"]["data"], shown["body"]["data"]),
                         ("Ombravel", "Wrap up your day", "Today: 1h tracked."))
