"""The desktop services of the real program: the global shortcut, start at login, the opener."""

import ctypes
import ctypes.util
import json
import os
import signal
import subprocess

from harness import BINARY, ProgramTestCase, WebDriverSession, wait_until
from test_activity import DesktopService

RECORD_EVENTS = "window.__events = []; window.__ombravel.emit = (name, payload) => window.__events.push([name, payload]);"


class OtherProgramsGrab:
    """Another X client holding Ctrl+Alt+Shift+T, as a program with the same shortcut would."""

    CONTROL, SHIFT, MOD1 = 1 << 2, 1 << 0, 1 << 3

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_int]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(os.environ["DISPLAY"].encode())
        key = self.x.XKeysymToKeycode(self.display, 0x74)  # "t"
        self.x.XGrabKey(self.display, key, self.CONTROL | self.SHIFT | self.MOD1,
                        self.x.XDefaultRootWindow(self.display), 0, 1, 1)
        self.x.XSync(self.display, 0)

    def release(self):
        self.x.XCloseDisplay(self.display)


class MainWindowTestCase(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.open_main()

    def open_main(self):
        """Starts the program and records the main window's events."""
        self.driver = WebDriverSession(self)
        self.driver.settled_store(self.data_dir)
        for handle in self.driver.handles():
            self.driver.switch_to(handle)
            if self.driver.run_async("return window.__ombravel.label;") == "main":
                break
        self.driver.run_async(RECORD_EVENTS)

    def presses(self):
        return [event for event in self.driver.run_async("return window.__events;") if event[0] == "shortcut-pressed"]


class DesktopServicesTest(MainWindowTestCase):
    def press_shortcut(self):
        subprocess.run(["xdotool", "key", "ctrl+alt+shift+t"], env=self.env, check=True)

    def test_the_shortcut_reaches_the_main_window_once_per_press_until_switched_off(self):
        self.assertIsNone(self.driver.run_async("return await call('shortcut_enable');"))
        self.assertIsNone(self.driver.run_async("return await call('shortcut_enable');"), "enabling twice is fine")
        self.press_shortcut()
        self.assertTrue(wait_until(lambda: len(self.presses()) == 1, timeout=5))
        subprocess.run(["xdotool", "keydown", "ctrl+alt+shift+t", "sleep", "1", "keyup", "ctrl+alt+shift+t"],
                       env=self.env, check=True)
        self.assertTrue(wait_until(lambda: len(self.presses()) == 2, timeout=5))
        self.assertEqual(self.presses(), [["shortcut-pressed", None]] * 2, "a held key is one press")
        self.driver.run_async("return await call('shortcut_disable');")
        self.press_shortcut()
        wait_until(lambda: len(self.presses()) > 2, timeout=1.5)
        self.assertEqual(len(self.presses()), 2)


    def test_start_at_login_writes_an_entry_that_starts_this_program_hidden(self):
        entry = self.root / "config" / "autostart" / "com.tolvanderik.ombravel.desktop"
        self.assertFalse(self.driver.run_async("return await call('autostart_enabled');"))
        self.driver.run_async("return await call('autostart_set', { enabled: true });")
        self.assertIn(f'\nExec="{BINARY}" --hidden\n', entry.read_text())
        self.assertTrue(self.driver.run_async("return await call('autostart_enabled');"))
        self.driver.run_async("return await call('autostart_set', { enabled: false });")
        self.assertFalse(entry.exists())
        self.assertFalse(self.driver.run_async("return await call('autostart_enabled');"))

    def test_only_web_and_mail_addresses_are_opened(self):
        for address in ("file:///etc/passwd", "javascript:alert(1)", "ombravel://app/", "/usr/bin/xterm"):
            self.assertEqual(self.driver.run_async("return await call('open_address', { address: arguments[0] });", address),
                             {"thrown": "Ombravel opens only web and e-mail addresses."}, address)


class ShortcutTakenTest(MainWindowTestCase):
    def setUp(self):
        ProgramTestCase.setUp(self)
        # Taken before the program starts: the main window asks for the shortcut as it opens.
        grab = OtherProgramsGrab()
        self.addCleanup(grab.release)
        self.open_main()

    def test_a_shortcut_another_program_holds_is_reported(self):
        self.assertEqual(self.driver.run_async("return await call('shortcut_enable');"),
                         {"thrown": "Ctrl+Alt+Shift+T is already used by another app."})


PORTAL = "org.freedesktop.portal.Desktop"


def portal_owner_pid(env):
    """The process that owns the portal's name on the tests' session bus; none when nobody does."""
    answer = subprocess.run(["busctl", "--user", "--json=short", "call", "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "GetConnectionUnixProcessID", "s", PORTAL],
                            env=env, capture_output=True, text=True)
    return json.loads(answer.stdout)["data"][0] if answer.returncode == 0 else None


def end_activated_portal(env):
    """The desktop's real portal, once a program on the tests' private bus has had it started (GTK
    asks it for settings), keeps the name the stand-in needs: it is ended, as the bus would at logout."""
    pid = portal_owner_pid(env)
    if pid is None:
        return
    os.kill(pid, signal.SIGTERM)
    assert wait_until(lambda: portal_owner_pid(env) is None, timeout=5), "the desktop's portal kept its name"


class PortalShortcutTest(MainWindowTestCase):
    """Where programs cannot grab keys (Wayland), the desktop portal binds the shortcut."""

    def setUp(self):
        ProgramTestCase.setUp(self)  # each test starts its portal first, then the program
        self.env["XDG_SESSION_TYPE"] = "wayland"

    def start_portal(self, *args):
        end_activated_portal(self.env)
        self.portal = DesktopService(self, "portal", *args)
        self.open_main()

    def calls(self):
        return json.loads(self.portal.next_line())

    def test_the_portal_binds_the_shortcut_and_each_press_reaches_the_main_window(self):
        self.start_portal()
        self.assertIsNone(self.driver.run_async("return await call('shortcut_enable');"))
        self.assertEqual(self.calls(), {"call": "CreateSession"})
        self.assertEqual(self.calls(), {"call": "ListShortcuts"})
        bound = self.calls()
        self.assertEqual(bound["call"], "BindShortcuts")
        self.assertEqual([(shortcut_id, options["preferred_trigger"]) for shortcut_id, options in bound["shortcuts"]],
                         [("toggle-timer", "CTRL+ALT+SHIFT+t")])
        self.assertIsNone(self.driver.run_async("return await call('shortcut_enable');"), "enabling twice is fine")
        self.portal.send("press")
        self.assertTrue(wait_until(lambda: len(self.presses()) == 1, timeout=5))
        self.portal.send("press")
        self.assertTrue(wait_until(lambda: len(self.presses()) == 2, timeout=5))

        self.driver.run_async("return await call('shortcut_disable');")
        self.assertEqual(self.calls()["call"], "Close")
        self.portal.send("press")
        wait_until(lambda: len(self.presses()) > 2, timeout=1.5)
        self.assertEqual(len(self.presses()), 2)

    def test_a_shortcut_the_user_declines_is_reported_and_nothing_stays_bound(self):
        self.start_portal("refuse")
        self.assertEqual(self.driver.run_async("return await call('shortcut_enable');"),
                         {"thrown": "Ctrl+Alt+Shift+T is already used by another app."})
        self.assertEqual([self.calls()["call"] for _ in range(4)],
                         ["CreateSession", "ListShortcuts", "BindShortcuts", "Close"])

    def test_a_binding_without_a_key_asks_for_one_and_once_chosen_is_not_bound_again(self):
        # KDE takes the shortcut but leaves the key to its settings, answering with no shortcut.
        self.start_portal("ask")
        self.assertEqual(self.driver.run_async("return await call('shortcut_enable');"),
                         {"thrown": "Choose a key for Ombravel's \"Start or stop the timer\" in System Settings, Shortcuts."})
        self.assertEqual([self.calls()["call"] for _ in range(4)],
                         ["CreateSession", "ListShortcuts", "BindShortcuts", "ListShortcuts"])
        self.portal.send("choose")
        self.portal.send("press")
        self.assertTrue(wait_until(lambda: len(self.presses()) == 1, timeout=5), "the session stayed open")

        # The next start asks again; the desktop remembers the key, so nothing opens its settings.
        self.driver.run_async("return await call('shortcut_disable');")
        self.assertEqual(self.calls()["call"], "Close")
        self.assertIsNone(self.driver.run_async("return await call('shortcut_enable');"))
        self.assertEqual([self.calls()["call"] for _ in range(2)], ["CreateSession", "ListShortcuts"])
        self.portal.send("press")
        self.assertTrue(wait_until(lambda: len(self.presses()) == 2, timeout=5))

    def test_without_a_portal_the_desktop_is_said_to_offer_no_shortcuts(self):
        self.open_main()
        self.assertEqual(self.driver.run_async("return await call('shortcut_enable');"),
                         {"thrown": "This desktop doesn't let apps use global shortcuts."})
