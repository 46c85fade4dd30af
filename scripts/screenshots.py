"""Takes screenshots of every view of the real program with the sample library, in light and
dark, at the window's default size and at its minimum. Run through scripts/screenshots.sh."""

import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "host" / "tests" / "e2e"))

from gi.repository import GLib  # noqa: E402

from harness import ProgramTestCase, WebDriverSession, wait_until  # noqa: E402
from test_tray import FakeTrayHost  # noqa: E402

SIZES = [(1080, 720), (900, 600)]
# The views reached by one click: the control, its text, the picture's name, and what the page
# must show before the picture (the invoice preview's pages are drawn by the PDF renderer's worker).
INVOICE_PREVIEW = "return !!document.querySelector('article canvas');"
SECTIONS = [
    ("nav button", "Timesheet", "timesheet", None),
    ("nav button", "Clients", "clients", None),
    ("nav button", "Projects", "projects", None),
    ("nav button", "Invoices", "invoices", INVOICE_PREVIEW),
]
SETTINGS_TABS = [("[role=tab]", tab, f"settings-{tab.lower()}", None)
                 for tab in ["Business", "Invoices", "Templates", "Tracking", "Permissions", "General"]]
# The dialogs a section's button opens: the section, the button, the picture's name.
DIALOGS = [
    ("Clients", "Edit", "client-dialog"),
    ("Projects", "New Project", "project-dialog"),
    ("Invoices", "New", "new-invoice-dialog"),
]
TOUR_PAGES = 6
# The tour's camera flies for 2.4 s and its text changes 0.9 s after the page.
TOUR_SETTLE_SECONDS = 3.0

FIND = """
const find = (selector, text) =>
  [...document.querySelectorAll(selector)].find((element) => element.textContent.trim() === text) ?? null;
"""


class Screenshots(ProgramTestCase):
    """The harness's private folders and process clean-up, for one run of the program."""

    def runTest(self):
        pass


class Camera:
    def __init__(self, case, out, theme):
        self.case = case
        self.out = out
        self.theme = theme
        self.driver = WebDriverSession(case)
        self.windows = {}
        wait_until(self._windows_known, timeout=30)
        self.use("main")
        wait_until(lambda: self.page(FIND + "return find('nav button', 'Timesheet') !== null;"), timeout=30)

    def _windows_known(self):
        for handle in self.driver.handles():
            self.driver.switch_to(handle)
            self.windows[self.driver.run_async("return window.__ombravel.label;")] = handle
        return {"main", "panel"} <= set(self.windows)

    def use(self, label):
        self.driver.switch_to(self.windows[label])

    def page(self, body, *args):
        return self.driver.run_async(body, *args)

    def click(self, selector, text):
        # A dialog's controls come a moment after the click that opens it.
        clicked = FIND + "const e = find(input[0], input[1]); if (e) e.click(); return e !== null;"
        found = wait_until(lambda: self.page(clicked, selector, text), timeout=5)
        if not found:
            raise AssertionError(f"nothing to click: {selector} {text!r}")

    def quiet(self, seconds=0.6):
        """Lets the page finish what a click started (a fetch, a transition) before the picture."""
        self.page("await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))); return true;")
        time.sleep(seconds)

    def shoot(self, name):
        path = self.out / f"{name}-{self.theme}.png"
        path.write_bytes(self.driver.screenshot())
        print(path)

    def resize(self, width, height):
        window = wait_until(self._main_window)
        subprocess.run(["xdotool", "windowsize", "--sync", window[0], str(width), str(height)],
                       env=self.case.env, check=True)
        wait_until(lambda: self.page("return [innerWidth, innerHeight];") == [width, height], timeout=5)

    def _main_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombravel$"],
                               capture_output=True, text=True, env=self.case.env)
        return found.stdout.split()


def shoot_views(camera, tag, views):
    for selector, text, name, shown in views:
        camera.click(selector, text)
        camera.quiet()
        if shown:
            wait_until(lambda: camera.page(shown), timeout=30)
            camera.quiet(1.5)
        camera.shoot(f"{tag}-{name}")


def main_window_views(camera, size):
    tag = f"{size[0]}x{size[1]}"
    shoot_views(camera, tag, SECTIONS)

    camera.click("nav button", "Timesheet")
    camera.quiet()
    camera.page("const field = document.querySelector('input[type=search]'); field.value = 'page';"
                "field.dispatchEvent(new Event('input', {bubbles: true})); return true;")
    camera.quiet()
    camera.shoot(f"{tag}-timesheet-search")
    camera.click("button", "Clear")
    camera.quiet()
    camera.page("document.querySelector('li.entry').dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));"
                "return true;")
    camera.quiet()
    camera.shoot(f"{tag}-entry-dialog")
    camera.click("dialog button", "Cancel")

    for section, button, name in DIALOGS:
        camera.click("nav button", section)
        camera.click("button", button)
        camera.quiet()
        camera.shoot(f"{tag}-{name}")
        camera.click("dialog button", "Cancel")

    camera.click("button", "Settings")
    shoot_views(camera, tag, SETTINGS_TABS)
    camera.click("dialog button", "Done")

    camera.click("button", "Welcome Tour")
    for page in range(1, TOUR_PAGES + 1):
        camera.page("document.querySelector(`button[aria-label='Page ${input[0]}']`).click(); return true;", page)
        time.sleep(TOUR_SETTLE_SECONDS)
        camera.shoot(f"{tag}-tour-{page}")
    camera.click("dialog button", "Get Started")
    camera.quiet()


def panel_view(camera, tray):
    tray.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (600, 790)))
    wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombravel Timer$"],
                                      capture_output=True, text=True, env=camera.case.env).stdout.strip())
    camera.use("panel")
    camera.quiet(1.0)
    camera.shoot("panel")
    camera.use("main")


def one_theme(out, theme):
    case = Screenshots()
    case.setUp()
    try:
        case.data_dir.mkdir(mode=0o700, parents=True)
        subprocess.run(["npm", "run", "--silent", "demo:write-store", "--", str(case.data_dir / "store.json"), theme],
                       cwd=ROOT / "ui", check=True)
        tray = FakeTrayHost()
        case.addCleanup(tray.close)
        camera = Camera(case, out, theme)
        if not tray.until(lambda: tray.items, timeout=15):
            raise AssertionError("the tray item never registered")
        for size in SIZES:
            camera.use("main")
            camera.resize(*size)
            main_window_views(camera, size)
        panel_view(camera, tray)
    finally:
        case.doCleanups()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: screenshots.py OUTPUT_FOLDER")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for theme in ("light", "dark"):
        one_theme(out, theme)


if __name__ == "__main__":
    main()
