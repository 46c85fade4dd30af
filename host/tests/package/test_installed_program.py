"""The program as the Debian package installs it: OMBRAVEL_BINARY is usr/bin/ombravel of the
package's files, unpacked with dpkg -x by scripts/package-check.sh."""

import signal
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import ProgramTestCase, wait_until  # noqa: E402


class InstalledProgramTest(ProgramTestCase):
    def test_shows_its_window_and_quits_on_sigterm(self):
        program = self.start()
        self.assertTrue(wait_until(lambda: self.visible_windows(program, "Ombravel"), timeout=30),
                        "the main window never showed")
        # The interface saves its first document by itself once it runs from the embedded bundle.
        self.assertTrue(wait_until((self.data_dir / "store.json").exists, timeout=30), "the interface never started")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(timeout=10), 0)
        self.assertEqual(list(self.data_dir.glob("*.tmp")), [])
