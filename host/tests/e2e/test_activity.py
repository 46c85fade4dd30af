"""Activity as the real program sees it on the desktop: the program in front, idle time, a
locked screen, a Wayland-like session and desktop notifications."""

import datetime
import json
import queue
import subprocess
import sys
import threading
import time
from pathlib import Path

from harness import ProgramTestCase, WebDriverSession, wait_until

SERVICES = Path(__file__).with_name("desktop_services.py")
SAMPLE = "return await call('activity_sample');"


class DesktopService:
    """One stand-in of desktop_services.py, with the lines it prints kept in order."""

    def __init__(self, test, *args):
        self.process = subprocess.Popen([sys.executable, str(SERVICES), *args], env=test.env, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        test.processes.append(self.process)
        test.addCleanup(self.close)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        test.assertEqual(self.next_line(), "ready")

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def next_line(self, timeout=10):
        return self.lines.get(timeout=timeout)

    def close(self):
        """Closing its input ends the service."""
        self.process.stdin.close()
        try:
            self.process.wait(timeout=5)
        finally:
            self.process.stdout.close()

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        assert self.next_line() == "done"


class ActivityTestCase(ProgramTestCase):
    def open_program(self):
        self.driver = WebDriverSession(self)
        self.rev, text = self.driver.settled_store(self.data_dir)
        self.document = json.loads(text)
        self.windows = {}
        for handle in self.driver.handles():
            self.driver.switch_to(handle)
            self.windows[self.driver.run_async("return window.__ombravel.label;")] = handle
        self.driver.switch_to(self.windows["main"])

    def call(self, body, *args):
        return self.driver.run_async(body, *args)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, check=True,
                              timeout=10).stdout


class X11ActivityTest(ActivityTestCase):
    def setUp(self):
        super().setUp()
        self.open_program()

    def test_the_program_in_front_is_named(self):
        message = subprocess.Popen(["xmessage", "-name", "note", "Ombravel test"], env=self.env)
        self.processes.append(message)
        window = self.xdotool("search", "--sync", "--classname", "^note$").split()[0]
        self.xdotool("windowactivate", "--sync", window)
        seen = []
        wait_until(lambda: seen.append(self.call(SAMPLE)["app"]) or seen[-1] == "xmessage", timeout=5)
        self.assertEqual(seen[-1], "xmessage")
        self.assertEqual(self.call("return await call('activity_support');"), {"idle": True, "app": True})

    def test_idle_time_grows_without_input_and_drops_with_it(self):
        self.xdotool("mousemove", "10", "10")
        first = self.call(SAMPLE)["idleMs"]
        time.sleep(1.5)
        later = self.call(SAMPLE)["idleMs"]
        self.assertGreaterEqual(later - first, 1000)
        self.xdotool("mousemove", "400", "300")
        self.assertLess(self.call(SAMPLE)["idleMs"], later)
        self.assertLess(self.call(SAMPLE)["idleMs"], 1000)


class LockedScreenTest(ActivityTestCase):
    def test_a_locked_screen_is_idle_since_locking_and_unlocking_is_input(self):
        screensaver = DesktopService(self, "screensaver")
        self.open_program()
        screensaver.send("active true")
        time.sleep(2.5)
        self.xdotool("mousemove", "200", "200")  # the desktop's own input while locked
        self.assertGreaterEqual(self.call(SAMPLE)["idleMs"], 2400)
        time.sleep(1)
        screensaver.send("active false")
        self.assertLess(self.call(SAMPLE)["idleMs"], 1000)


class WaylandSessionTest(ActivityTestCase):
    def test_idle_time_comes_from_the_session_bus_and_the_program_in_front_stays_unknown(self):
        DesktopService(self, "idle-monitor", "4242")
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.open_program()
        self.assertEqual(self.call("return await call('activity_support');"), {"idle": True, "app": False})
        self.assertEqual(self.call(SAMPLE), {"idleMs": 4242, "app": None})


# A Wednesday afternoon, when the end-of-day check is due: the program's clock starts there, whatever today is.
WORKDAY_AFTERNOON = datetime.datetime(2027, 1, 6, 16, 0)
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


class NotificationTest(ActivityTestCase):
    def setUp(self):
        super().setUp()
        self.server = DesktopService(self, "notifications")

    def run_program_from(self, start):
        """Starts the program with its clock, and its web processes' clock, moving on from `start`."""
        self.env.update(
            LD_PRELOAD=FAKETIME_LIBRARY,
            FAKETIME="@" + start.strftime("%Y-%m-%d %H:%M:%S"),
            # One clock for the program and every process it starts; waits and file times stay real.
            FAKETIME_DONT_RESET="1",
            FAKETIME_DONT_FAKE_MONOTONIC="1",
            NO_FAKE_STAT="1",
        )
        self.open_program()

    def main_window_shown(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombravel$"],
                               capture_output=True, text=True, env=self.env)
        return bool(found.stdout.split())

    def test_the_end_of_day_notification_comes_and_opens_the_main_window(self):
        self.run_program_from(WORKDAY_AFTERNOON)
        now = WORKDAY_AFTERNOON
        self.assertIs(self.call("return await call('notification_allowed');"), True)

        # A quarter of an hour of work that no entry covers, and a check that is due all day.
        now_ms = int(now.timestamp()) * 1000
        spans = [{"start": now_ms - 30 * 60_000, "end": now_ms - 15 * 60_000, "app": "Figma"}]
        self.assertIsNone(self.call("return await call('activity_append', {spans: input[0]});", spans))
        self.document["settings"].update(endOfDayEnabled=True, endOfDayMinutes=0)
        # Saved from the panel, so that the main window takes the change.
        self.driver.switch_to(self.windows["panel"])
        self.assertEqual(self.call("return await call('set_store', {json: input[0], baseRev: input[1]});",
                                   json.dumps(self.document), self.rev), self.rev + 1)
        self.driver.switch_to(self.windows["main"])
        self.call("await call('window_hide'); return true;")
        self.assertTrue(wait_until(lambda: not self.main_window_shown(), timeout=5))

        # The main window reloads the document and checks again within one sampling cycle.
        shown = json.loads(self.server.next_line(timeout=45))
        self.assertEqual((shown["app"], shown["title"], shown["body"]),
                         ("Ombravel", "Wrap up your day", "Today: 0m tracked · 15m untracked. Open Ombravel to add it."))
        self.assertEqual(shown["actions"][0], "default")
        stored = json.loads((self.data_dir / "store.json").read_text(encoding="utf-8"))
        self.assertGreaterEqual(stored["settings"]["endOfDayLastSent"], now_ms)

        self.server.send(f"action {shown['id']} default")
        self.assertTrue(wait_until(self.main_window_shown, timeout=5), "clicking the notification did not open the main window")

    def test_only_its_own_notification_opens_the_main_window(self):
        self.open_program()
        self.call("await call('notification_show', {title: input[0], body: input[1]}); return true;", "Title", "Body")
        shown = json.loads(self.server.next_line())
        self.assertEqual((shown["title"], shown["body"]), ("Title", "Body"))
        self.call("await call('window_hide'); return true;")
        self.assertTrue(wait_until(lambda: not self.main_window_shown(), timeout=5))
        self.server.send(f"action {shown['id'] + 1} default")
        time.sleep(1)
        self.assertFalse(self.main_window_shown())
        self.server.send(f"action {shown['id']} default")
        self.assertTrue(wait_until(self.main_window_shown, timeout=5))
