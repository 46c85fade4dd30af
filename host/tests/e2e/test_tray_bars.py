"""The tray icon in a real StatusNotifier tray bar, at each edge of the screen.

The bar is gtk-sni-tray-standalone with Debian's status-notifier-watcher; it reserves its edge,
so the work area is the screen without the bar. The icon's place and the bar's menu are read
through the accessibility bus, as a screen reader would see them.
"""

import subprocess

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from harness import ProgramTestCase, wait_until  # noqa: E402

TRAY_BAR = "gtk-sni-tray-standalone"
MENU_ITEMS = ["Show Timer", "Open Ombravel", "Quit Ombravel"]


def accessible_nodes(node, role):
    """The showing nodes with this role under node, depth first."""
    found = []
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        if child.get_role_name() == role and child.get_state_set().contains(Atspi.StateType.SHOWING):
            found.append(child)
        found.extend(accessible_nodes(child, role))
    return found


def tray_bar_nodes(role):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == TRAY_BAR:
            return accessible_nodes(application, role)
    return []


class TrayBarTest(ProgramTestCase):
    def start_tray_bar(self, *placement):
        watcher = subprocess.Popen(["status-notifier-watcher"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(watcher)
        self.processes.append(subprocess.Popen([TRAY_BAR, *placement], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.program = self.start("--hidden")

    def icon_area(self):
        """The icon's rectangle on the screen, once the bar shows it."""
        icons = tray_bar_nodes("icon")
        if not icons:
            return None
        area = icons[0].get_extents(Atspi.CoordType.SCREEN)
        return (area.x, area.y, area.width, area.height) if area.width > 0 else None

    def work_area(self):
        shown = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True, text=True, env=self.env).stdout
        return tuple(int(number) for number in shown.split("=")[1].replace(",", " ").split()[:4])

    def panel_area(self):
        found = self.visible_windows(self.program, "Ombravel Timer")
        if not found:
            return None
        shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]],
                               capture_output=True, text=True, env=self.env).stdout
        geometry = dict(line.split("=") for line in shown.split())
        return tuple(int(geometry[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def click(self, area, button):
        x, y, width, height = area
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", str(button)],
                       env=self.env, check=True)

    def check_bar(self, placement, edge):
        self.start_tray_bar(*placement)
        icon = wait_until(self.icon_area, timeout=20)
        self.assertIsNotNone(icon, "the bar never showed the icon")
        work_x, work_y, work_width, work_height = self.work_area()
        self.assertNotEqual((work_width, work_height), (1280, 800), "the bar reserved no room")

        self.click(icon, 1)
        panel = wait_until(self.panel_area)
        self.assertIsNotNone(panel, "a left click did not open the panel")
        x, y, width, height = panel
        self.assertGreaterEqual(x, work_x)
        self.assertGreaterEqual(y, work_y)
        self.assertLessEqual(x + width, work_x + work_width)
        self.assertLessEqual(y + height, work_y + work_height)
        # Against the bar, and across from the icon along it.
        icon_x, icon_y, icon_width, icon_height = icon
        if edge == "bottom":
            self.assertEqual(y + height, work_y + work_height)
        if edge == "top":
            self.assertEqual(y, work_y)
        if edge in ("bottom", "top"):
            self.assertTrue(x <= icon_x + icon_width // 2 <= x + width)
        if edge == "left":
            self.assertEqual(x, work_x)
            self.assertTrue(y <= icon_y + icon_height // 2 <= y + height)

        # A click elsewhere closes the panel; a right click opens the bar's menu with the program's items.
        subprocess.run(["xdotool", "mousemove", str(work_x + work_width // 2), str(work_y + work_height // 2),
                        "click", "1"], env=self.env, check=True)
        self.assertTrue(wait_until(lambda: self.panel_area() is None), "the panel stayed open")
        self.click(icon, 3)
        labels = lambda: [item.get_name() for item in tray_bar_nodes("menu item")]  # noqa: E731
        self.assertTrue(wait_until(lambda: labels() == MENU_ITEMS), f"the menu showed {labels()}")
        subprocess.run(["xdotool", "key", "Escape"], env=self.env, check=True)

    def test_bottom_left(self):
        self.check_bar(["--bottom", "--beginning"], "bottom")

    def test_bottom_right(self):
        self.check_bar(["--bottom", "--end"], "bottom")

    def test_top(self):
        self.check_bar(["--top", "--end"], "top")

    def test_left_edge(self):
        self.check_bar(["--left", "--end"], "left")
