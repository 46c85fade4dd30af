"""The open and save dialogs the interface asks the host for."""

import subprocess
import threading

from harness import ProgramTestCase, WebDriverSession, wait_until


class FileDialogTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.driver = WebDriverSession(self)

    def ask(self, command, args):
        """Starts the command in the page; its answer arrives once the dialog is answered."""
        answer = {}
        worker = threading.Thread(target=lambda: answer.update(
            value=self.driver.run_async("return await call(input[0], input[1]);", command, args)))
        worker.start()
        self.addCleanup(worker.join, 30)
        return worker, answer

    def dialog(self, title):
        found = wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True, text=True,
            env=self.env).stdout.split())
        self.assertTrue(found, f"no dialog titled {title}")
        return found[0]

    def keys(self, window, *keys):
        subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "--delay", "50", *keys],
                       env=self.env, check=True)

    def test_save_dialog_proposes_the_name_and_answers_the_chosen_path(self):
        target = self.root / "home" / "week.csv"
        worker, answer = self.ask("dialog_save", {
            "title": "Export Timesheet", "proposedName": "timesheet.csv",
            "filters": [{"name": "CSV files", "extensions": ["csv"]}]})
        window = self.dialog("Export Timesheet")
        self.keys(window, "ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", str(target)], env=self.env, check=True)
        self.keys(window, "Return")
        worker.join(20)
        self.assertEqual(answer.get("value"), str(target))

    def test_cancelled_open_dialog_answers_null(self):
        worker, answer = self.ask("dialog_open", {
            "title": "Import CSV", "filters": [{"name": "CSV files", "extensions": ["csv"]}]})
        self.keys(self.dialog("Import CSV"), "Escape")
        worker.join(20)
        self.assertIn("value", answer)
        self.assertIsNone(answer["value"])

    def test_malformed_filters_fail_before_any_dialog(self):
        answer = self.driver.run_async("return await call('dialog_open', {title: 'Import CSV', filters: [7]});")
        self.assertIn("`filters` for command `dialog_open`", answer["thrown"])
