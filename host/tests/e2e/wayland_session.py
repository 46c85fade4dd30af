"""Real Wayland compositors for the real program, each test its own session: its runtime folder,
session bus, compositor and desktop services, whatever X display the test run has.

WaylandSessionTestCase is what every compositor shares: the private folders, the environment of
a login, the session bus and the test's connection to it, and the ending of the session. Each
compositor's part says how its session starts:

    sway 1.7 (sway_session.py): runs as nobody, with a private bus open to the root test.
    KWin 5.27 and GNOME Shell 43 (WaylandTestCase below, and their test files): Debian's session
    bus, which starts the portals by D-Bus activation; GNOME adds a private permissive system bus.
"""

import json
import os
import shutil
import signal
import subprocess
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from harness import BINARY, ProgramTestCase, WebDriverSession, wait_until  # noqa: E402

# A private bus of one test that anyone may join and use: sway's session bus runs as nobody and
# the root test watches it; GNOME Shell needs a system bus.
OPEN_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow eavesdrop="true"/><allow send_destination="*" eavesdrop="true"/>
    <allow send_type="method_call"/><allow send_type="signal"/><allow send_type="method_return"/>
    <allow send_type="error"/><allow receive_type="method_call"/><allow receive_type="signal"/>
    <allow receive_type="method_return"/><allow receive_type="error"/>
  </policy>
</busconfig>
"""

# What the session the tests run in (an X display, a desktop) leaves in the environment.
OUTSIDE_SESSION = ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "WAYLAND_DISPLAY",
                   "SWAYSOCK", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "GDK_BACKEND")

MENU_ITEMS = ["Show Timer", "Open Ombravel", "Quit Ombravel"]

# A window of another program, to be in front: a GTK window with its own application id.
PROBE_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk
GLib.set_prgname("org.example.Probe")
window = Gtk.Window(title="Probe")
window.set_default_size(400, 300)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def finished_entry_store(now_ms):
    """A document whose last entry is finished, so the timer shortcut resumes it."""
    hour = 3600 * 1000
    return {
        "settings": {"didOnboard": True},
        "clients": [{"id": "ACME", "name": "Acme Co", "currencyCode": "USD", "hourlyRateCents": 0, "createdAt": 0}],
        "projects": [{"id": "WEB", "clientId": "ACME", "name": "Website", "colorHex": "#4F7CFF", "isArchived": False}],
        "entries": [{"id": "E1", "projectId": "WEB", "start": now_ms - 2 * hour, "end": now_ms - hour, "notes": ""}],
    }


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def mounts_under(folder):
    """The mount points below folder, from this process's mount table."""
    inside = str(folder) + "/"
    with open("/proc/self/mountinfo", encoding="utf-8") as table:
        points = [line.split()[4].replace("\\040", " ") for line in table]
    return [point for point in points if point.startswith(inside)]


class WaylandSessionTestCase(ProgramTestCase):
    """One compositor session per test. A compositor's part sets DESKTOP and SESSION_BUS_CONFIG,
    writes what its session reads in prepare_session, and starts the compositor in start_compositor."""

    DESKTOP = ""
    SESSION_BUS_CONFIG = None  # None: Debian's own session bus, which starts services by D-Bus activation

    def setUp(self):
        super().setUp()
        self.session = []  # the session's own programs, in the order they started
        # Runs after the test's other clean-ups, and before the harness removes the folders.
        self.addCleanup(self.end_session)
        (self.root / "logs").mkdir(mode=0o700)
        for name in OUTSIDE_SESSION:
            self.env.pop(name, None)
        # Set before the bus and the compositor start, as a login does.
        self.env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP=self.DESKTOP)
        self.prepare_session()
        self.session_bus_address = self.start_bus("session", self.SESSION_BUS_CONFIG)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus_address
        self.bus = connect(self.session_bus_address)
        self.addCleanup(self.bus.close_sync, None)
        self.start_compositor()

    def prepare_session(self):
        """The files and environment the compositor's session needs before its bus starts."""

    def start_compositor(self):
        raise NotImplementedError

    # ---- the session's processes -----------------------------------------------------------

    def spawn(self, name, argv, **extra):
        """A program of the session (as the user command_prefix names), its output in logs/<name>.log;
        it ends with the session, after the programs under test."""
        log = open(self.root / "logs" / f"{name}.log", "wb")
        self.addCleanup(log.close)
        process = subprocess.Popen([*self.command_prefix, *argv], env=dict(self.env, **extra),
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.session.append((process, None))
        return process

    def start_bus(self, kind, config=None):
        """A bus of this session: with config, one written from it; without, Debian's session bus."""
        socket = self.root / "runtime" / f"{kind}-bus"
        address = f"unix:path={socket}"
        if config is None:
            argv = ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}"]
        else:
            config_file = self.root / f"{kind}-bus.conf"
            config_file.write_text(config.format(kind=kind, socket=socket))
            argv = ["dbus-daemon", f"--config-file={config_file}", "--nofork", "--nopidfile"]
        process = self.spawn(f"{kind}-bus", argv)
        # The bus ends the services it activated when it goes: they are stopped first, from its own list.
        self.session[-1] = (process, address)
        self.assertTrue(wait_until(socket.exists, timeout=5), f"the {kind} bus never started")
        return address

    def end_session(self):
        """The programs under test first, then the session's own programs, last started first (the
        compositor and the buses after their clients), then what the document portal left mounted."""
        self.end_started_processes()
        for process, bus_address in reversed(self.session):
            if bus_address:
                self.end_activated_services(bus_address)
            self.end_group(process)
        self.end_document_portal_mounts()

    @staticmethod
    def end_group(process):
        """Ends the program and what it started in its own process group (D-Bus activations are the bus's)."""
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def end_activated_services(self, address):
        """Ends every process connected to this bus except the bus itself and this test."""
        try:
            bus = connect(address)
        except GLib.Error:
            return
        names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                              None, None, Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
        pids = set()
        for name in names:
            if not name.startswith(":"):
                continue
            try:
                pids.add(bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None,
                                       Gio.DBusCallFlags.NONE, 2000, None).unpack()[0])
            except GLib.Error:
                continue
        bus.close_sync(None)
        pids.discard(os.getpid())
        pids = {pid for pid in pids if not self.is_bus_daemon(pid)}
        self.end_pids(pids)

    def end_document_portal_mounts(self):
        """The document portal mounts its files under the runtime folder, with a fusermount3 that
        waits to unmount them: both may outlive the portal, and the folder could not be removed."""
        for mount in mounts_under(self.root / "runtime"):
            subprocess.run(["fusermount3", "-u", mount], capture_output=True)
        self.end_pids(set(self.processes_of_this_session()))

    def processes_of_this_session(self):
        """Every process that still runs with this test's runtime folder: what its session started."""
        marker = f"XDG_RUNTIME_DIR={self.root / 'runtime'}".encode()
        found = []
        for entry in os.scandir("/proc"):
            if not entry.name.isdigit() or int(entry.name) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry.name}/environ", "rb") as environ:
                    if marker in environ.read().split(b"\0"):
                        found.append(int(entry.name))
            except OSError:
                continue
        return found

    def end_pids(self, pids):
        """Asks each to end, and kills what is left after 5 s: a document portal that hung while its
        bus went away blocks SIGTERM."""
        for signal_number in (signal.SIGTERM, signal.SIGKILL):
            for pid in pids:
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
            if wait_until(lambda: not any(self.alive(pid) for pid in pids), timeout=5):
                return

    @staticmethod
    def alive(pid):
        """Running: an orphan that has ended stays a zombie until the machine's first process reaps it."""
        try:
            with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    @staticmethod
    def is_bus_daemon(pid):
        try:
            return os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "dbus-daemon"
        except OSError:
            return False

    # ---- the session bus -----------------------------------------------------------------------

    def call(self, name, path, interface, method, parameters=None, reply=None, timeout=10000, fds=None):
        result = self.bus.call_with_unix_fd_list_sync(
            name, path, interface, method, parameters, GLib.VariantType(reply) if reply else None,
            Gio.DBusCallFlags.NONE, timeout, fds, None)[0] if fds else self.bus.call_sync(
            name, path, interface, method, parameters, GLib.VariantType(reply) if reply else None,
            Gio.DBusCallFlags.NONE, timeout, None)
        return result.unpack() if result else None

    def owner(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                             GLib.Variant("(s)", (name,)), "(s)")[0]
        except GLib.Error:
            return None

    def pid_of(self, connection):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (connection,)), "(u)")[0]

    def property(self, name, path, interface, key):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (interface, key)),
                         "(v)")[0]

    def registered_items(self):
        """The tray items the StatusNotifier watcher lists, each "<bus name><object path>"."""
        return self.property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                             "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")


class WaylandTestCase(WaylandSessionTestCase):
    """KWin's and GNOME Shell's part: Debian's session bus, whose activated services (the portals,
    the settings store) must find the compositor; each subclass starts its own in start_compositor."""

    ACTIVATION_ENVIRONMENT = ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "HOME", "XDG_RUNTIME_DIR",
                              "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME")

    def prepare_session(self):
        (self.root / "cache").mkdir(mode=0o700)
        self.env.update(XDG_CACHE_HOME=str(self.root / "cache"), WAYLAND_DISPLAY="wayland-test", NO_AT_BRIDGE="1")

    def setUp(self):
        super().setUp()
        subprocess.run(["dbus-update-activation-environment", *self.ACTIVATION_ENVIRONMENT], env=self.env, check=True)

    def start_program(self, *args):
        program = self.start(*args)
        self.program = program
        return program

    # ---- what the tests look at ------------------------------------------------------------------

    def program_tray_item(self):
        """The program's item as the watcher lists it ("<bus name><object path>"), once registered."""
        try:
            items = self.registered_items()
        except GLib.Error:
            return None
        for item in items:
            service = item.split("/", 1)[0]
            owner = self.owner(service) if not service.startswith(":") else service
            if owner and self.pid_of(owner) == self.program.pid:
                return item
        return None

    def tray_menu_labels(self, item):
        service, _, path = item.partition("/")
        menu = self.property(service, "/" + (path or "StatusNotifierItem"), "org.kde.StatusNotifierItem", "Menu")
        _, layout = self.call(service, menu, "com.canonical.dbusmenu", "GetLayout",
                              GLib.Variant("(iias)", (0, -1, ["label", "visible"])), "(u(ia{sv}av))")
        labels = []
        for child in layout[2]:
            properties = child[1]
            if properties.get("visible", True) and properties.get("label"):
                labels.append(properties["label"].replace("_", ""))
        return labels

    def main_window_session(self):
        """The program driven through WebKitWebDriver, switched to its main window."""
        driver = WebDriverSession(self)
        for handle in driver.handles():
            driver.switch_to(handle)
            if driver.run_async("return window.__ombravel.label;") == "main":
                break
        return driver

    def program_pids(self):
        return self._programs_of_this_test()

    def show_probe_window(self):
        self.spawn("probe", ["/usr/bin/python3", "-c", PROBE_WINDOW])

    def write_store(self, document):
        self.data_dir.mkdir(mode=0o700, parents=True, exist_ok=True)
        self.written_store = json.dumps(document)
        (self.data_dir / "store.json").write_text(self.written_store, encoding="utf-8")

    def store_saved_by_program(self):
        """The interface saves the document it loaded once it runs, filled out: then it hears the shortcut."""
        try:
            return (self.data_dir / "store.json").read_text(encoding="utf-8") != self.written_store
        except OSError:
            return False

    def running_entries(self):
        try:
            document = json.loads((self.data_dir / "store.json").read_text(encoding="utf-8"))
        except (OSError, ValueError):
            return None
        return [entry for entry in document.get("entries", []) if "end" not in entry]

    def timer_toggle(self):
        return subprocess.run([BINARY, "timer", "toggle"], env=self.env, capture_output=True, text=True, timeout=30)

    def check_timer_toggle(self):
        """`ombravel timer toggle` resumes the last entry in the running program, then stops it, with the API off."""
        self.write_store(finished_entry_store(int(time.time() * 1000)))
        self.start_program("--hidden")
        self.assertTrue(wait_until(self.store_saved_by_program, timeout=30), "the program never saved")
        first = wait_until(lambda: (lambda done: done if done.returncode == 0 else None)(self.timer_toggle()), timeout=20)
        self.assertIsNotNone(first, "the running program never took the toggle")
        self.assertEqual(first.stdout, "Asked Ombravel to start or stop the timer.\n")
        running = wait_until(self.running_entries, timeout=15)
        self.assertEqual([entry["projectId"] for entry in running or []], ["WEB"])
        self.assertEqual(self.timer_toggle().returncode, 0)
        self.assertTrue(wait_until(lambda: self.running_entries() == [], timeout=15), "the timer did not stop")

    def check_main_window_drawn(self):
        """The page is drawn once most of the screen shows the window with many colours (text, icons);
        `screenshot()` is each compositor's own."""
        empty = self.screenshot()
        self.write_store({"settings": {"didOnboard": True}})
        self.start_program()
        drawn = wait_until(lambda: (lambda share, colours: share > 0.3 and colours > 20)(
            *drawn_page(empty, self.screenshot())), timeout=30, interval=0.5)
        self.assertTrue(drawn, f"what changed on the screen: {drawn_page(empty, self.screenshot())}")

    def check_tray_item_and_menu(self):
        self.start_program("--hidden")
        item = wait_until(self.program_tray_item, timeout=20)
        self.assertTrue(item, "the item never registered")
        self.assertEqual(wait_until(lambda: self.tray_menu_labels(item), timeout=10), MENU_ITEMS)

    def check_toggle_without_a_program(self):
        done = self.timer_toggle()
        self.assertEqual((done.returncode, done.stdout, done.stderr), (2, "", "Ombravel isn't running.\n"))


def drawn_page(before, after):
    """What changed from an empty screen to one with the program's window, in 4-byte pixels sampled
    every 16th: the share of pixels that changed and how many colours they show (a page with text
    shows many; a window that stayed blank one or two)."""
    pixels = range(0, min(len(before), len(after)) - 3, 4 * 16)
    changed = [after[i:i + 3] for i in pixels if before[i:i + 3] != after[i:i + 3]]
    return len(changed) / len(pixels), len(set(changed))


def changed_rect(before, after, width, height, stride=None, channels=4):
    """The smallest rectangle holding every pixel that differs between two screenshots of
    `channels`-byte pixels in rows `stride` bytes apart (every second row and column looked at);
    none when alike."""
    stride = stride or width * channels
    columns, rows = [], []
    for row in range(0, height, 2):
        start = row * stride
        if before[start:start + width * channels] == after[start:start + width * channels]:
            continue
        for column in range(0, width, 2):
            offset = start + column * channels
            if before[offset:offset + 3] != after[offset:offset + 3]:
                columns.append(column)
                rows.append(row)
    if not rows:
        return None
    return {"x": min(columns), "y": min(rows), "width": max(columns) - min(columns) + 2,
            "height": max(rows) - min(rows) + 2}


def kwin_binary(root):
    """A plain copy of kwin_wayland: the packaged file carries a capability a container cannot grant."""
    copy = root / "kwin_wayland"
    shutil.copyfile(shutil.which("kwin_wayland"), copy)
    copy.chmod(0o755)
    return copy

