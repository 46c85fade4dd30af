"""Fields and selects in the real program's web engine, which draws native controls in the desktop's style."""

import datetime
import json

from harness import ProgramTestCase, WebDriverSession, wait_until

HOUR = 3_600_000

MEASURE = """
const height = (element) => element.getBoundingClientRect().height;
const look = (element) => {
  const style = getComputedStyle(element);
  return [height(element), style.appearance, style.fontFamily, style.fontSize];
};
"""


def document_with_entry():
    """Website (Acme Co) with one entry from 09:00 to 14:30 local time, today."""
    start = datetime.datetime.combine(datetime.date.today(), datetime.time(9, 0))
    start_ms = int(start.timestamp() * 1000)
    return {
        "version": 1,
        "settings": {"didOnboard": True},
        "clients": [{"id": "ACME", "name": "Acme Co", "currencyCode": "USD", "hourlyRateCents": 12000, "createdAt": 0}],
        "projects": [{"id": "WEB", "clientId": "ACME", "name": "Website", "colorHex": "#4F7CFF", "isArchived": False}],
        "entries": [{"id": "E1", "projectId": "WEB", "start": start_ms, "end": start_ms + int(5.5 * HOUR), "notes": "Layout"}],
    }


class ControlsTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.data_dir.mkdir(mode=0o700, parents=True)
        (self.data_dir / "store.json").write_text(json.dumps(document_with_entry()), encoding="utf-8")
        self.driver = WebDriverSession(self)
        for handle in self.driver.handles():
            self.driver.switch_to(handle)
            if self.driver.run_async("return window.__ombravel.label;") == "main":
                break
        self.assertTrue(wait_until(lambda: self.page("return !!document.querySelector('li.entry');"), timeout=30))

    def page(self, body):
        return self.driver.run_async(body)

    def test_selects_match_the_fields_and_time_fields_show_times_as_the_rows_do(self):
        filters = self.page(MEASURE + """
            return [...document.querySelectorAll('.filters select, .filters input[type=search]')].map(look);""")
        self.assertEqual(len(filters), 4)
        self.assertEqual({tuple(control) for control in filters}, {tuple(filters[-1])}, filters)
        self.assertEqual(filters[0][1], "none")

        self.page("document.querySelector('li.entry').dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));"
                  "return true;")
        self.assertTrue(wait_until(lambda: self.page("return !!document.querySelector('dialog select');")))
        fields = self.page(MEASURE + "return [...document.querySelectorAll('dialog .input')].map(look);")
        self.assertEqual(len(fields), 5)
        self.assertEqual({tuple(field) for field in fields}, {tuple(fields[0])}, fields)

        # The row reads "9:00 AM – 2:30 PM" in a 12-hour locale, "9:00 – 14:30" in a 24-hour one.
        shown = self.page("""
            const [start, end] = document.querySelector('li.entry .times').textContent.split(' – ');
            const value = (label) => [...document.querySelectorAll('dialog label')]
              .find((field) => field.textContent.trim().startsWith(label)).querySelector('input').value;
            return [[start, end], [value('Start'), value('End')]];""")
        self.assertEqual(shown[1], shown[0])
        self.assertRegex(shown[1][0], r"^0?9:00")

