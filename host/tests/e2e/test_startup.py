"""Start-up of the real program: single instance, one program per data folder, hidden start, failures."""

import json
import re
import socket
import subprocess
import time
from pathlib import Path

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from harness import APP_ID, BINARY, ProgramTestCase, wait_until  # noqa: E402
from test_tray import FakeTrayHost  # noqa: E402

IN_USE = ("Ombravel is already running with this data folder, perhaps on another computer or in another session. "
          "Quit it there, then start Ombravel again.")


def accessible_nodes(pid):
    """Every accessible object of the process's windows, as the accessibility bus shows them now."""
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    found = []

    def walk(node):
        found.append(node)
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                walk(child)

    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_process_id() == pid:
            walk(application)
    return found


class StartupTest(ProgramTestCase):
    def test_first_start_shows_the_main_window_and_creates_the_data_folder(self):
        program = self.start()
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel")))
        self.assertTrue(self.data_dir.is_dir())
        self.assertEqual(self.visible_windows(program, "Ombravel Timer"), [])
        # The interface writes its first, empty document itself.
        store = self.data_dir / "store.json"
        self.assertTrue(wait_until(store.exists))
        self.assertEqual(json.loads(store.read_text(encoding="utf-8"))["entries"], [])

    def test_second_launch_brings_the_hidden_main_window_back_and_exits(self):
        program = self.start()
        window = wait_until(lambda: self.visible_windows(program, "Ombravel"))
        self.assertTrue(window)
        # Closing through the window manager only hides the window.
        self.close_window(window[0])
        self.assertFalse(self.visible_windows(program, "Ombravel"))
        self.assertIsNone(program.poll())

        second = self.start()
        self.assertEqual(second.wait(timeout=15), 0)
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel")))
        self.assertIsNone(program.poll())

    def test_the_main_window_is_known_by_the_desktop_entry(self):
        program = self.start()
        window = wait_until(lambda: self.visible_windows(program, "Ombravel"))
        self.assertTrue(window)
        wm_class = subprocess.run(["xprop", "-id", window[0], "WM_CLASS"], capture_output=True, text=True,
                                  env=self.env, check=True).stdout
        entry = (Path(__file__).parents[3] / "packaging" / f"{APP_ID}.desktop").read_text(encoding="utf-8")
        startup_class = re.search(r"^StartupWMClass=(.*)$", entry, re.MULTILINE).group(1)
        self.assertEqual(wm_class.strip(), f'WM_CLASS(STRING) = "{APP_ID}", "{startup_class}"')

    def test_hidden_start_shows_no_window_until_a_second_launch(self):
        host = FakeTrayHost()
        self.addCleanup(host.close)
        program = self.start("--hidden")
        self.assertTrue(host.until(lambda: host.items), "the tray item never registered")
        # Longer than a start in the tray waits for a tray.
        time.sleep(6)
        self.assertEqual(self.visible_windows(program, "Ombravel"), [])
        self.assertEqual(self.visible_windows(program, "Ombravel Timer"), [])

        self.assertEqual(self.start().wait(timeout=15), 0)
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel")))

    def test_hidden_start_without_any_tray_shows_the_main_window(self):
        program = self.start("--hidden")
        self.assertTrue(wait_until(lambda: self.data_dir.is_dir()))
        self.assertEqual(self.visible_windows(program, "Ombravel"), [])
        # Nothing on this desktop shows tray icons, so the program does not stay invisible.
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel"), timeout=15))
        self.assertEqual(self.visible_windows(program, "Ombravel Timer"), [])

    def answer_startup_failure(self, program):
        """The texts of the message box titled "Ombravel" a failed start shows, which its Close button ends."""
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel")), "no message box")
        labels = lambda: [node.get_name() for node in accessible_nodes(program.pid)  # noqa: E731
                          if node.get_role() == Atspi.Role.LABEL and node.get_name()]
        texts = wait_until(labels)
        # The program waits for the user before it ends.
        self.assertIsNone(program.poll())
        close = [node for node in accessible_nodes(program.pid)
                 if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == "Close"]
        self.assertEqual(len(close), 1)
        close[0].do_action(0)
        return texts

    def test_a_file_in_place_of_the_data_folder_stops_start_up(self):
        (self.root / "data" / APP_ID).write_text("in the way")
        program = self.start()
        texts = self.answer_startup_failure(program)
        _, error = program.communicate(timeout=15)
        self.assertEqual(program.returncode, 1)
        self.assertTrue(error.decode().startswith("error while running Ombravel: "), error)
        self.assertEqual(len(texts), 1)
        # The dialog shows the failure as a sentence: "Cannot create the data folder …: Not a directory."
        failure = error.decode().removeprefix("error while running Ombravel: ").rstrip("\n")
        self.assertTrue(texts[0].startswith("Cannot create the data folder ") and texts[0].endswith("."), texts[0])
        self.assertEqual(texts[0][1:].rstrip("."), failure[1:].rstrip("."))
        self.assertEqual((self.root / "data" / APP_ID).read_text(), "in the way")

    def test_a_copy_in_another_session_leaves_the_data_folder_to_the_running_one(self):
        program = self.start()
        store = self.data_dir / "store.json"
        self.assertTrue(wait_until(store.exists))
        saved = store.read_bytes()
        # Another session has another runtime folder, so no hand-over can reach this program.
        elsewhere = self.root / "elsewhere"
        elsewhere.mkdir(mode=0o700)
        other = subprocess.Popen([BINARY], env=dict(self.env, XDG_RUNTIME_DIR=str(elsewhere)),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(other)
        self.assertEqual(self.answer_startup_failure(other), [IN_USE])
        _, error = other.communicate(timeout=15)
        self.assertEqual(other.returncode, 1)
        self.assertIn(f"error while running Ombravel: {IN_USE}\n", error.decode())
        self.assertIsNone(program.poll())
        self.assertEqual(store.read_bytes(), saved)
        # Once the first has quit, the folder is free for the other session.
        program.terminate()
        self.assertEqual(program.wait(timeout=10), 0)
        again = subprocess.Popen([BINARY], env=dict(self.env, XDG_RUNTIME_DIR=str(elsewhere)),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(again)
        self.assertTrue(wait_until(lambda: self.visible_windows(again, "Ombravel")))
        self.assertEqual([node for node in accessible_nodes(again.pid) if node.get_role() == Atspi.Role.ALERT], [])

    def test_a_launch_that_connects_and_says_nothing_does_not_stop_the_program(self):
        host = FakeTrayHost()
        self.addCleanup(host.close)
        program = self.start()
        window = wait_until(lambda: self.visible_windows(program, "Ombravel"))
        self.assertTrue(window)
        self.assertTrue(host.until(lambda: host.items), "the tray item never registered")
        self.close_window(window[0])

        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(silent.close)
        silent.connect(str(self.root / "runtime" / f"{APP_ID}.socket"))
        # While it stays connected, the tray answers and a real later launch still hands over.
        self.assertEqual(host.item("Id"), APP_ID)
        self.assertEqual(self.start().wait(timeout=15), 0)
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel")))
        # The silent one is given up after a short wait.
        silent.settimeout(15)
        self.assertEqual(silent.recv(16), b"")
        self.assertIsNone(program.poll())


class EndOfSessionTest(ProgramTestCase):
    def test_termination_saves_like_quit_and_exits_cleanly(self):
        program = self.start()
        store = self.data_dir / "store.json"
        self.assertTrue(wait_until(store.exists))
        program.terminate()
        self.assertEqual(program.wait(timeout=10), 0)
