"""Start-up of the real program: single instance, hidden start, failures."""

import json
import time

from harness import APP_ID, ProgramTestCase, wait_until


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

    def test_hidden_start_shows_no_window_until_a_second_launch(self):
        program = self.start("--hidden")
        self.assertTrue(wait_until(lambda: self.data_dir.is_dir()))
        time.sleep(2)
        self.assertEqual(self.visible_windows(program, "Ombravel"), [])
        self.assertEqual(self.visible_windows(program, "Ombravel Timer"), [])

        self.assertEqual(self.start().wait(timeout=15), 0)
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel")))

    def test_a_file_in_place_of_the_data_folder_stops_start_up(self):
        (self.root / "data" / APP_ID).write_text("in the way")
        program = self.start()
        _, error = program.communicate(timeout=15)
        self.assertNotEqual(program.returncode, 0)
        self.assertTrue(error.decode().startswith("error while running Ombravel: "), error)
        self.assertEqual((self.root / "data" / APP_ID).read_text(), "in the way")


class EndOfSessionTest(ProgramTestCase):
    def test_termination_saves_like_quit_and_exits_cleanly(self):
        program = self.start()
        store = self.data_dir / "store.json"
        self.assertTrue(wait_until(store.exists))
        program.terminate()
        self.assertEqual(program.wait(timeout=10), 0)
