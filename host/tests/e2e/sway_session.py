"""sway's part of the Wayland sessions of wayland_session.py: a private headless sway.

Each test gets its own sway 1.7 (headless backend, software renderer, one 1280x800 output),
its own session bus, and on request waybar (the StatusNotifier tray) and mako (notifications).
sway refuses to run as root, so the compositor, its clients and the program run as the
unprivileged user nobody, in folders it owns, with a copy of the program it may run; the test
itself stays root and reaches the session through its sockets.
"""

import atexit
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from harness import BINARY, wait_until  # noqa: E402
from wayland_session import OPEN_BUS_CONFIG, WaylandSessionTestCase, changed_rect  # noqa: E402

RUN_AS = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
NOBODY = 65534
OUTPUT = (1280, 800)
WINDOW = Path(__file__).with_name("wayland_window.py")
NEEDED = ["sway", "swaymsg", "waybar", "mako", "grim", "wtype", "dbus-daemon", "setpriv"]

SWAY_CONFIG = f"""
output HEADLESS-1 resolution {OUTPUT[0]}x{OUTPUT[1]} position 0 0
# Windows asking to be activated with a valid token come forward (the default only marks them urgent).
focus_on_window_activation focus
"""

WAYBAR_CONFIG = {"layer": "top", "position": "bottom", "height": 30, "modules-right": ["tray"],
                 "tray": {"icon-size": 20, "spacing": 4}}

_copies = None


def nobodys_copies():
    """The program and the helper window where nobody can run them: the checkout may lie in a
    folder only root can enter (a clone under /root). Copied once for all tests of a run."""
    global _copies
    if _copies is None:
        folder = Path(tempfile.mkdtemp(prefix="ombravel-wayland-"))
        os.chmod(folder, 0o755)
        atexit.register(shutil.rmtree, folder, True)
        # In a bin folder with share/icons beside it, where the program finds its tray icons.
        (folder / "bin").mkdir(mode=0o755)
        shutil.copy2(BINARY, folder / "bin" / "ombravel")
        shutil.copytree(Path(BINARY).parents[1] / "share" / "icons", folder / "share" / "icons")
        shutil.copy2(WINDOW, folder / WINDOW.name)
        _copies = (str(folder / "bin" / "ombravel"), folder / WINDOW.name)
    return _copies


def missing_tools():
    return [tool for tool in NEEDED if shutil.which(tool) is None]


class SwayTestCase(WaylandSessionTestCase):
    """sway's part of the session: the compositor, its clients and the program run as nobody."""

    DESKTOP = "sway"
    SESSION_BUS_CONFIG = OPEN_BUS_CONFIG  # nobody's bus, which the root test joins
    bar = True            # waybar, whose tray watches for StatusNotifierItems
    bar_style = None      # waybar's style sheet, when not its own
    notifications = True  # mako

    def prepare_session(self):
        missing = missing_tools()
        if missing:
            self.skipTest("not installed: " + ", ".join(missing) + " (scripts/setup.sh installs them)")
        self.command_prefix = RUN_AS
        self.binary, self.window_script = nobodys_copies()
        self.binaries.add(self.binary)
        config = self.root / "config"
        (config / "waybar").mkdir(parents=True)
        (config / "waybar" / "config").write_text(json.dumps(WAYBAR_CONFIG))
        if self.bar_style:
            (config / "waybar" / "style.css").write_text(self.bar_style)
        (self.root / "sway.conf").write_text(SWAY_CONFIG)
        for folder in [self.root, *self.root.rglob("*")]:
            os.chown(folder, NOBODY, NOBODY)

    def start_compositor(self):
        runtime = self.root / "runtime"
        self.spawn("sway", ["sway", "-c", str(self.root / "sway.conf")], WLR_BACKENDS="headless",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        ipc = wait_until(lambda: next(runtime.glob("sway-ipc.*.sock"), None), timeout=5)
        self.assertTrue(ipc and (runtime / "wayland-1").exists(), "sway did not start")
        self.env.update(WAYLAND_DISPLAY="wayland-1", SWAYSOCK=str(ipc))
        if self.bar:
            self.spawn("waybar", ["waybar"])
            self.assertTrue(wait_until(lambda: self.owner("org.kde.StatusNotifierWatcher"), timeout=10),
                            "waybar's tray did not start")
        if self.notifications:
            self.spawn("mako", ["mako"])
            self.assertTrue(wait_until(lambda: self.owner("org.freedesktop.Notifications"), timeout=10),
                            "mako did not start")

    def start(self, *args, env=None):
        """The program as nobody, its standard error kept for the test."""
        process = subprocess.Popen([*RUN_AS, self.binary, *args], env=dict(self.env, **(env or {})),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.processes.append(process)
        self.addCleanup(process.stderr.close)
        return process

    def own_item(self, program):
        """The bus name of the program's tray item, as waybar's watcher lists it."""
        for item in self.registered_items():
            name = item.split("/")[0]
            if self.pid_of(name) == program.pid:
                return name
        return None

    # ---- the compositor ----

    def sway(self, message_type, payload=b""):
        """One sway IPC request (i3 framing: magic, length, type) and its JSON answer."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as ipc:
            ipc.settimeout(5)
            ipc.connect(self.env["SWAYSOCK"])
            ipc.sendall(b"i3-ipc" + struct.pack("=II", len(payload), message_type) + payload)
            header = self._receive(ipc, 14)
            length, _ = struct.unpack("=II", header[6:])
            return json.loads(self._receive(ipc, length))

    @staticmethod
    def _receive(ipc, size):
        data = b""
        while len(data) < size:
            chunk = ipc.recv(size - len(data))
            if not chunk:
                raise AssertionError("sway closed its IPC socket")
            data += chunk
        return data

    def sway_command(self, command):
        return self.sway(0, command.encode())

    def views(self):
        """Every window sway shows: tiled and floating, with app id, pid, focus and place."""
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.sway(4))
        return found

    def view_of(self, process):
        return next((view for view in self.views() if view["pid"] == process.pid and view.get("visible")), None)

    def focused_view(self):
        return next((view for view in self.views() if view["focused"]), None)

    def screenshot(self):
        """The whole output as grim takes it."""
        path = self.root / "screen.png"
        subprocess.run(["grim", str(path)], env=self.env, check=True, timeout=10)
        return GdkPixbuf.Pixbuf.new_from_file(str(path))

    def type_keys(self, text="a"):
        """Synthetic keyboard input; wtype's virtual keyboard is also the seat's first keyboard."""
        subprocess.run([*RUN_AS, "wtype", text], env=self.env, check=True, timeout=10)

    def open_window(self, app_id):
        """Another program's window, which takes the focus; its process makes activation tokens on request."""
        window = subprocess.Popen([*RUN_AS, sys.executable, str(self.window_script), app_id], env=self.env, text=True,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.processes.append(window)
        self.addCleanup(window.stdout.close)
        self.addCleanup(window.stdin.close)
        self.assertEqual(window.stdout.readline().strip(), "ready")
        return window

    def activation_token(self, window):
        """A token made by the focused window for the user's last input, as a launcher gets one for
        the key or click that starts a program: the compositor honours no token without it."""
        self.type_keys()
        window.stdin.write("token\n")
        window.stdin.flush()
        return window.stdout.readline().strip()


def drawn_share(pixbuf, rect):
    """The share of pixels in rect that differ from its most common colour: near 0 for a blank area."""
    x, y, width, height = rect["x"], rect["y"], rect["width"], rect["height"]
    area = pixbuf.new_subpixbuf(x, y, width, height)
    pixels, stride, channels = area.get_pixels(), area.get_rowstride(), area.get_n_channels()
    counts = {}
    for row in range(0, height, 2):
        line = pixels[row * stride: row * stride + width * channels]
        for column in range(0, width * channels, 2 * channels):
            colour = bytes(line[column:column + 3])
            counts[colour] = counts.get(colour, 0) + 1
    total = sum(counts.values())
    return 1 - max(counts.values()) / total, len(counts)


def changed_area(before, after):
    """The smallest rectangle holding every pixel that differs between two screenshots; none when alike."""
    return changed_rect(before.get_pixels(), after.get_pixels(), before.get_width(), before.get_height(),
                        before.get_rowstride(), before.get_n_channels())
