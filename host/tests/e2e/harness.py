"""Runs the real program with private folders and drives it through WebKitWebDriver."""

import base64
import datetime
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request
from pathlib import Path

BINARY = os.environ["OMBRAVEL_BINARY"]
APP_ID = "com.tolvanderik.ombravel"


def wait_until(condition, timeout=15.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    return condition()


def pixels_standing_out(pixels, stride, channels, rect):
    """How many pixels of rect in a screenshot differ in lightness from its most common one (the
    background) by more than 40 %: what a person sees stand out from a panel."""
    lightness = []
    for row in range(rect["y"], rect["y"] + rect["height"]):
        for column in range(rect["x"], rect["x"] + rect["width"]):
            offset = row * stride + column * channels
            lightness.append(0.3 * pixels[offset] + 0.59 * pixels[offset + 1] + 0.11 * pixels[offset + 2])
    background = max(set(lightness), key=lightness.count)
    return sum(1 for value in lightness if abs(value - background) > 0.4 * 255)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ProgramTestCase(unittest.TestCase):
    """Each test gets its own home, data and runtime folders; every process it starts is ended."""

    command_prefix = ()  # runs the program, and WebKitWebDriver, as another user when set

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="ombravel-e2e-"))
        for name in ("home", "data", "config", "runtime"):
            (self.root / name).mkdir(mode=0o700)
        self.env = dict(
            os.environ,
            HOME=str(self.root / "home"),
            XDG_DATA_HOME=str(self.root / "data"),
            XDG_CONFIG_HOME=str(self.root / "config"),
            XDG_RUNTIME_DIR=str(self.root / "runtime"),
        )
        self.processes = []
        self.binaries = {BINARY}  # program files whose processes this test ends
        # Cleanups run last-in first-out: a WebDriver session registered later closes first.
        self.addCleanup(self._end_processes)

    def _programs_of_this_test(self):
        """Every running program with this test's folders, including ones WebKitWebDriver started."""
        marker = f"XDG_RUNTIME_DIR={self.root / 'runtime'}".encode()
        found = []
        for entry in Path("/proc").glob("[0-9]*"):
            try:
                if os.readlink(entry / "exe") in self.binaries and marker in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(int(entry.name))
            except OSError:
                continue
        return found

    def _end_processes(self):
        self.end_started_processes()
        shutil.rmtree(self.root, ignore_errors=True)

    def end_started_processes(self):
        # A program started by the driver may still be saving on its way out; it must be gone
        # before the next test, or it would answer that test's tray host.
        for pid in self._programs_of_this_test():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if not wait_until(lambda: not self._programs_of_this_test(), timeout=8):
            for pid in self._programs_of_this_test():
                os.kill(pid, signal.SIGKILL)
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    @property
    def data_dir(self):
        return self.root / "data" / APP_ID

    def start(self, *args):
        process = subprocess.Popen([BINARY, *args], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(process)
        return process

    def visible_windows(self, process, name):
        found = subprocess.run(
            ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name", f"^{name}$"],
            capture_output=True, text=True, env=self.env,
        )
        return found.stdout.split()

    def close_window(self, window):
        """Closes a window through the window manager (Alt+F4), as a user would; retried on a busy machine."""
        for _ in range(3):
            subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "alt+F4"],
                           env=self.env, capture_output=True)
            if wait_until(lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--name", "."], capture_output=True, text=True,
                    env=self.env).stdout.split().count(window) == 0, timeout=5):
                return
        raise AssertionError(f"window {window} did not close")

    def today_backup(self):
        return self.data_dir / "Backups" / (datetime.date.today().strftime("%Y-%m-%d") + ".json")


class WebDriverSession:
    """A minimal W3C WebDriver client for the program started with --automation."""

    def __init__(self, test: ProgramTestCase, binary=BINARY):
        self.port = free_port()
        self.driver = subprocess.Popen(
            [*test.command_prefix, "WebKitWebDriver", f"--port={self.port}"], env=test.env,
            stdout=subprocess.DEVNULL,
        )
        test.processes.append(self.driver)
        wait_until(self._listening, timeout=10)
        test.binaries.add(str(binary))
        capabilities = {"webkitgtk:browserOptions": {"binary": str(binary), "args": ["--automation"]}}
        answer = self._request("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})
        self.session = answer["sessionId"]
        test.addCleanup(self.close)

    def _listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                return True
        except OSError:
            return False

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as error:
            raise AssertionError(f"WebDriver {method} {path}: {json.load(error)['value']}") from None

    def handles(self):
        return self._request("GET", f"/session/{self.session}/window/handles")

    def switch_to(self, handle):
        self._request("POST", f"/session/{self.session}/window", {"handle": handle})

    def url(self):
        """The current page's address; asked again while the page is still coming up, which
        WebKitWebDriver answers with an unknown error on a busy machine."""
        deadline = time.monotonic() + 15
        while True:
            try:
                return self._request("GET", f"/session/{self.session}/url")
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)

    def screenshot(self):
        """The current window's page as PNG bytes, as the web engine draws it."""
        return base64.b64decode(self._request("GET", f"/session/{self.session}/screenshot"))

    def run_async(self, body, *args):
        """Runs an async function body in the current page; `call(command, args)` reaches the host.

        A failure answers {"code": ..., "thrown": its sentence}; the host sends both as JSON text."""
        script = (
            "const done = arguments[arguments.length - 1];"
            "const call = (command, args = {}) => window.webkit.messageHandlers.ombravel"
            ".postMessage(JSON.stringify({ command, args }));"
            "const failure = (text) => { try { const { code, message } = JSON.parse(text);"
            " return { code, thrown: message }; } catch { return { thrown: text }; } };"
            f"(async (...input) => {{ {body} }})(...Array.from(arguments).slice(0, -1))"
            ".then(done, (e) => done(failure(String(e && e.message || e))));"
        )
        return self._request("POST", f"/session/{self.session}/execute/async", {"script": script, "args": list(args)})

    def settled_store(self, data_dir):
        """The interface writes its first document by itself at start; waits until it is quiet.

        Returns the revision and text the next save must build on."""
        last = None
        for _ in range(100):
            time.sleep(0.3)
            current = self.run_async("return await call('load_store');")
            if current == last and current["rev"] > 0 and (data_dir / "store.json").exists():
                return current["rev"], current["json"]
            last = current
        raise AssertionError(f"the interface never settled on a document: {last}")

    def close(self):
        try:
            self._request("DELETE", f"/session/{self.session}")
        except (AssertionError, OSError):
            pass  # the program ends with the session, which may already be gone
