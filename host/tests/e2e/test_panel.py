"""The tray panel and the main window of the real program working on one document."""

import json

from harness import ProgramTestCase, WebDriverSession, wait_until

FIND_START_BUTTON = "return !!document.querySelector('button[title=\"Start Website\"]');"
CLICK_START_BUTTON = "document.querySelector('button[title=\"Start Website\"]').click(); return true;"
RUNNING_NAME = ("const card = document.querySelector('section[aria-label=\"Running timer\"] .name');"
                "return card ? card.textContent.trim() : null;")


class PanelAndMainWindowTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.driver = WebDriverSession(self)
        self.rev, text = self.driver.settled_store(self.data_dir)
        self.document = json.loads(text)
        self.windows = {}
        for handle in self.driver.handles():
            self.driver.switch_to(handle)
            self.windows[self.driver.run_async("return window.__ombravel.label;")] = handle

    def in_window(self, label, body, *args):
        self.driver.switch_to(self.windows[label])
        return self.driver.run_async(body, *args)

    def test_a_project_started_in_the_panel_runs_in_the_main_window(self):
        self.document["clients"].append({"id": "C1", "name": "Acme"})
        self.document["projects"].append({"id": "P1", "clientId": "C1", "name": "Website", "colorHex": "#4F7CFF"})
        saved = self.in_window("main", "return await call('set_store', {json: input[0], baseRev: input[1]});",
                               json.dumps(self.document), self.rev)
        self.assertEqual(saved, self.rev + 1)

        # The panel reloads on the main window's save and offers the project.
        self.assertTrue(wait_until(lambda: self.in_window("panel", FIND_START_BUTTON)))
        self.assertIsNone(self.in_window("main", RUNNING_NAME))
        self.in_window("panel", CLICK_START_BUTTON)

        # The main window follows through the host's store-changed event.
        self.assertEqual(wait_until(lambda: self.in_window("main", RUNNING_NAME)), "Website")
        stored = json.loads((self.data_dir / "store.json").read_text(encoding="utf-8"))
        running = [entry for entry in stored["entries"] if "end" not in entry]
        self.assertEqual([entry["projectId"] for entry in running], ["P1"])
