"""The tray icon as a real tray host sees it over the session bus."""

import json
import subprocess
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from harness import ProgramTestCase, WebDriverSession, wait_until  # noqa: E402

WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""


class FakeTrayHost:
    """Owns the watcher name, as a desktop panel would, and records what registers."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.items = []
        self.signals = []
        node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
        self.registration = self.bus.register_object(
            "/StatusNotifierWatcher", node.interfaces[0], self._method, self._property, None)
        self.owner = Gio.bus_own_name_on_connection(
            self.bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, None, None)
        self.subscription = self.bus.signal_subscribe(
            None, "org.kde.StatusNotifierItem", None, "/StatusNotifierItem", None, Gio.DBusSignalFlags.NONE,
            lambda *args: self.signals.append(args[4]))
        self.pump(0.3)

    def _method(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            self.items.append(parameters.unpack()[0])
        invocation.return_value(None)

    def _property(self, connection, sender, path, interface, name):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", self.items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[name]

    def close(self):
        self.bus.signal_unsubscribe(self.subscription)
        Gio.bus_unown_name(self.owner)
        self.bus.unregister_object(self.registration)

    @staticmethod
    def pump(seconds=0.0):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.02)

    def until(self, condition, timeout=10):
        return wait_until(lambda: (self.pump(), condition())[1], timeout=timeout, interval=0.05)

    def call(self, path, interface, method, parameters=None, reply=None):
        result = self.bus.call_sync(self.items[0], path, interface, method, parameters,
                                    GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 5000, None)
        return result.unpack() if result else None

    def item(self, name):
        return self.call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), "(v)")[0]


def running_store(start_ms):
    return json.dumps({"settings": {"trayStyle": "timeAndProject"},
                       "projects": [{"id": "P", "name": "Website"}],
                       "entries": [{"id": "E", "projectId": "P", "start": start_ms}]})


class TrayIconTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.host = FakeTrayHost()
        self.addCleanup(self.host.close)
        self.driver = WebDriverSession(self)
        self.assertTrue(self.host.until(lambda: self.host.items), "the item never registered")
        self.rev, _ = self.driver.settled_store(self.data_dir)

    def save(self, document, base_rev):
        return self.driver.run_async("return await call('set_store', {json: input[0], baseRev: input[1]});",
                                     document, base_rev)

    def panel_geometry(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombravel Timer$"],
                               capture_output=True, text=True, env=self.env).stdout.split()
        if not found:
            return None
        shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]],
                               capture_output=True, text=True, env=self.env).stdout
        return dict(line.split("=") for line in shown.split())

    def test_icon_follows_the_timer_and_the_nudge(self):
        idle = self.host.item("IconPixmap")
        self.assertEqual([(width, height, len(pixels)) for width, height, pixels in idle], [(64, 64, 64 * 64 * 4)])
        # "Ombravel" until the first tick.
        self.assertTrue(self.host.until(lambda: self.host.item("ToolTip")[2] == "Ombravel — not tracking", timeout=3))
        self.assertEqual(self.host.item("Id"), "com.tolvanderik.ombravel")
        self.assertEqual(self.host.item("Menu"), "/MenuBar")
        self.assertIs(self.driver.run_async("return await call('tray_shown');"), True)

        started = time.time() * 1000 - (65 * 60 + 3) * 1000
        self.assertEqual(self.save(running_store(started), self.rev), self.rev + 1)
        self.assertTrue(self.host.until(lambda: "Website" in self.host.item("ToolTip")[2]))
        tooltip = self.host.item("ToolTip")[2]
        self.assertRegex(tooltip, r"^Ombravel — Website 1:05:0\d$")
        self.assertIn("NewToolTip", self.host.signals)
        self.assertEqual(self.host.item("Title"), "1:05 · Website")
        self.assertEqual(self.host.item("XAyatanaLabel"), "1:05 · Website")
        running = self.host.item("IconPixmap")
        self.assertNotEqual(running, idle)
        # The ticker moves the time on without any window doing anything.
        self.assertTrue(self.host.until(lambda: self.host.item("ToolTip")[2] != tooltip, timeout=3))

        self.driver.run_async("return await call('set_nudge', {nudge: '{\"since\":1}', badge: true});")
        self.assertEqual(self.save(json.dumps({"projects": [], "entries": []}), self.rev + 1), self.rev + 2)
        self.assertTrue(self.host.until(lambda: self.host.item("ToolTip")[2] == "Ombravel — working without a timer"))
        attention = self.host.item("IconPixmap")
        self.assertNotIn(attention, (idle, running))

        self.driver.run_async("return await call('set_nudge', {nudge: null, badge: false});")
        self.assertTrue(self.host.until(lambda: self.host.item("ToolTip")[2] == "Ombravel — not tracking"))
        self.assertEqual(self.host.item("IconPixmap"), idle)

    def test_left_click_toggles_the_panel_at_the_icon(self):
        self.assertIsNone(self.panel_geometry())
        self.host.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (600, 790)))
        geometry = wait_until(self.panel_geometry)
        self.assertIsNotNone(geometry, "the panel did not appear")
        # Centred above the click point (the window manager may add a frame of a few pixels).
        self.assertLess(abs(int(geometry["X"]) + int(geometry["WIDTH"]) // 2 - 600), 12)
        self.assertLess(abs(int(geometry["Y"]) + int(geometry["HEIGHT"]) - 790), 30)

        self.host.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (600, 790)))
        self.assertTrue(wait_until(lambda: self.panel_geometry() is None))

    def test_menu_lists_its_items_and_acts(self):
        revision, (root, properties, children) = self.host.call(
            "/MenuBar", "com.canonical.dbusmenu", "GetLayout", GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        self.assertEqual(root, 0)
        items = [(child[0], child[1].get("label"), child[1].get("type")) for child in children]
        self.assertEqual(items, [(1, "Show Timer", None), (2, "Open Ombravel", None), (3, None, "separator"),
                                 (4, "Quit Ombravel", None)])

        main_window = lambda: subprocess.run(  # noqa: E731
            ["xdotool", "search", "--onlyvisible", "--name", "^Ombravel$"], capture_output=True, text=True, env=self.env
        ).stdout.split()
        main_visible = lambda: bool(main_window())  # noqa: E731
        self.close_window(main_window()[0])
        self.host.call("/MenuBar", "com.canonical.dbusmenu", "Event",
                       GLib.Variant("(isvu)", (2, "clicked", GLib.Variant("s", ""), 0)))
        self.assertTrue(wait_until(main_visible))

        self.host.call("/MenuBar", "com.canonical.dbusmenu", "Event",
                       GLib.Variant("(isvu)", (1, "clicked", GLib.Variant("s", ""), 0)))
        geometry = wait_until(self.panel_geometry)
        self.assertIsNotNone(geometry)
        # Before any click on the icon the panel opens at the monitor's top-right corner.
        self.assertGreater(int(geometry["X"]) + int(geometry["WIDTH"]), 1250)
        self.assertLess(int(geometry["Y"]), 40)

        service = self.host.items[0]
        self.host.call("/MenuBar", "com.canonical.dbusmenu", "Event",
                       GLib.Variant("(isvu)", (4, "clicked", GLib.Variant("s", ""), 0)))
        names = lambda: self.host.bus.call_sync(  # noqa: E731
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", None,
            GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
        self.assertTrue(wait_until(lambda: service not in names(), timeout=8), "the program did not quit")
