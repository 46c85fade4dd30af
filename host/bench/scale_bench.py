"""How the real program copes with years of data: start-up, the tray at rest, memory, saves,
and a very large document. Prints figures and judges nothing. Run it on a Release build,
under a display:

    scripts/with-display.sh /usr/bin/python3 host/bench/scale_bench.py build/host/ombravel

It writes its documents (no entries, 25,000 and 250,000 entries, each with a running timer)
with the interface's own writer (`npm run bench:write-store` in ui/), and starts each
program in a private data folder. The programs compared run in turn, one after the other,
round after round, so that a change in the machine's load touches them alike.

"Drawn" is the moment the main window's page has painted its first frame with the shell
(the page then calls the host's `drawn` command, which OMBRAVEL_TRACE=1 prints). The
yardstick, bare_webviews (built beside this file), prints the same trace lines.

Sections (all by default): launch, shown, tour, tray, setstore, huge. --quick shortens every one of
them so that the whole run takes a few minutes; --long adds 30 minutes of the tray with
25,000 entries, watching memory.
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from processes import anonymous_mib, by_name, cpu_seconds, peak_resident_mib, process_tree, pss_mib

REPO = Path(__file__).resolve().parents[2]
APP_FOLDER = "com.tolvanderik.ombravel"


# ---- documents ----

def write_documents(folder, counts):
    documents = {}
    for count in counts:
        path = folder / f"store-{count}.json"
        arguments = [str(count), str(path), "--running"]
        if count > 100_000:
            arguments.append("--step-minutes=60")  # 250,000 two-hour steps would reach back before 1970
        subprocess.run(["npm", "run", "--silent", "bench:write-store", "--", *arguments], cwd=REPO / "ui",
                       check=True, stdout=subprocess.DEVNULL)
        documents[count] = path
        print(f"  document of {count:,} entries: {path.stat().st_size / 1e6:.1f} MB")
    return documents


def fresh_heartbeat(text):
    """The timer's last heartbeat becomes now, so no run starts by recording away time."""
    now = int(time.time() * 1000)
    return re.sub(r'("heartbeat": )\d+', lambda match: f"{match.group(1)}{now}", text)


# ---- one program run ----

class Run:
    """One program in a private home and data folder, its trace lines gathered as they come."""

    def __init__(self, command, document, trace_env=True, files=None):
        self.root = Path(tempfile.mkdtemp(prefix="ombravel-scale-"))
        for name in ("home", "data", "runtime"):
            (self.root / name).mkdir(mode=0o700)
        data = self.root / "data" / APP_FOLDER
        data.mkdir(parents=True)
        (data / "store.json").write_text(fresh_heartbeat(document.read_text()))
        for name, text in (files or {}).items():  # more of the data folder, e.g. api.json
            (data / name).write_text(text)
            (data / name).chmod(0o600)
        env = dict(os.environ, HOME=str(self.root / "home"), XDG_DATA_HOME=str(self.root / "data"),
                   XDG_RUNTIME_DIR=str(self.root / "runtime"))
        if trace_env:
            env["OMBRAVEL_TRACE"] = "1"
        self.trace = []  # (ms since start, window, command)
        self.changed = threading.Condition()
        self.started = time.monotonic() * 1000
        # A session of its own: the program and the processes it starts form one group.
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, start_new_session=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stderr:
            parts = line.split()
            if len(parts) == 4 and parts[0] == "ombravel-trace":
                with self.changed:
                    self.trace.append((float(parts[1]) - self.started, parts[2], parts[3]))
                    self.changed.notify_all()

    def elapsed(self):
        return time.monotonic() * 1000 - self.started

    def first(self, command, window=None):
        with self.changed:
            for at, label, name in self.trace:
                if name == command and (window is None or label == window):
                    return at
        return None

    def count(self, command, after_ms=0.0):
        with self.changed:
            return sum(1 for at, _, name in self.trace if name == command and at >= after_ms)

    def wait_for(self, command, window=None, timeout=60.0):
        """Milliseconds from launch to the first such trace line; None when it did not come in time."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                found = next((at for at, label, name in self.trace
                              if name == command and (window is None or label == window)), None)
                if found is not None or self.process.poll() is not None:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(min(left, 0.5))

    def tree(self):
        return process_tree(self.process.pid)

    def pss(self):
        return sum(pss_mib(pid) for pid in self.tree())

    def anonymous(self):
        return sum(anonymous_mib(pid) for pid in self.tree())

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(self.process.pid, signal.SIGKILL)  # what is left of the group this run created
        except ProcessLookupError:
            pass
        self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def median_text(values, unit="ms", digits=0):
    values = [value for value in values if value is not None]
    if not values:
        return "—"
    return (f"{statistics.median(values):.{digits}f} {unit} (min {min(values):.{digits}f}, "
            f"max {max(values):.{digits}f})")


# ---- launch → main window drawn ----

def launch_section(programs, runs, idle_seconds):
    print(f"\n== Launch → main window drawn ({runs} runs each, alternating; PSS and anonymous memory after "
          f"{idle_seconds} s idle)")
    results = {name: {"load": [], "drawn": [], "pss": [], "anonymous": []} for name, _, _ in programs}
    for round_number in range(runs + 1):  # the first round only warms the file cache
        for name, command, document in programs:
            run = Run(command, document)
            try:
                drawn = run.wait_for("drawn", "main", timeout=120)
                load = run.first("load_store", "main")
                if round_number == 0:
                    continue
                if drawn is None:
                    print(f"  {name}: not drawn within 120 s")
                    continue
                time.sleep(idle_seconds)
                results[name]["load"].append(load)
                results[name]["drawn"].append(drawn)
                results[name]["pss"].append(run.pss())
                results[name]["anonymous"].append(run.anonymous())
            finally:
                run.stop()
    print(f"  {'':<22} {'launch → load_store':>22} {'launch → drawn':>34} {'PSS idle (MiB)':>16} "
          f"{'anonymous (MiB)':>16}")
    for name, _, _ in programs:
        figures = results[name]
        pss = f"{statistics.median(figures['pss']):.0f}" if figures["pss"] else "—"
        anonymous = f"{statistics.median(figures['anonymous']):.0f}" if figures["anonymous"] else "—"
        load = f"{statistics.median(figures['load']):.0f} ms" if figures["load"] else "—"
        print(f"  {name:<22} {load:>22} {median_text(figures['drawn']):>34} {pss:>16} {anonymous:>16}")


# ---- the tray at rest, with a running timer ----

_tray_host = None


def ensure_tray_host(binary):
    """A desktop's tray host on the session bus for the rest of the run, answering from a thread of
    its own: without a tray that shows the icon, a hidden start shows the main window after a few seconds."""
    global _tray_host
    if _tray_host is not None:
        return
    os.environ.setdefault("OMBRAVEL_BINARY", binary)
    sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
    from gi.repository import GLib
    from test_tray import FakeTrayHost
    _tray_host = FakeTrayHost()
    threading.Thread(target=GLib.MainLoop().run, daemon=True).start()


def tray_run(command, document, seconds, settle, sample_every=10.0, report_every=None):
    """CPU and memory of the tree while only the tray shows, after the windows have loaded."""
    ensure_tray_host(command[0])
    run = Run(command + ["--hidden"], document)
    try:
        if run.wait_for("load_store", "main", 120) is None or run.wait_for("load_store", "panel", 120) is None:
            raise SystemExit("the windows did not load the store within 120 s")
        time.sleep(settle)
        pids = run.tree()
        before = by_name(pids, cpu_seconds)
        began_ms, began = run.elapsed(), time.monotonic()
        samples = [(0.0, run.pss())]
        next_report = report_every
        while time.monotonic() - began < seconds:
            time.sleep(min(sample_every, max(0.0, seconds - (time.monotonic() - began))))
            at = time.monotonic() - began
            samples.append((at, run.pss()))
            if next_report is not None and at >= next_report:
                print(f"    {at / 60:5.1f} min: PSS {samples[-1][1]:.0f} MiB, "
                      f"saves {run.count('set_store', began_ms)}, loads {run.count('load_store', began_ms)}")
                sys.stdout.flush()
                next_report += report_every
        after = by_name(pids, cpu_seconds)
        wall = time.monotonic() - began
        pss_now, anonymous_now = by_name(pids, pss_mib), by_name(pids, anonymous_mib)
        memory = {name: (pss, anonymous_now.get(name, 0.0)) for name, pss in pss_now.items()}
        per_process = {name: (after.get(name, 0.0) - before.get(name, 0.0)) / wall * 100 for name in after}
        return {
            "cpu": sum(per_process.values()),
            "per_process": per_process,
            "pss": [pss for _, pss in samples],
            "memory": memory,
            "saves": run.count("set_store", began_ms),
            "loads": run.count("load_store", began_ms),
        }
    finally:
        run.stop()


def tray_section(program, documents, seconds, rounds, settle):
    print(f"\n== Tray at rest with a running timer (--hidden), {seconds} s after a {settle} s pause, "
          f"{rounds} round(s) alternating")
    print("   CPU in % of one core for the whole process tree; saves and loads are set_store and load_store calls")
    results = {label: [] for label in documents}
    anonymous = {}
    for _ in range(rounds):
        for label, document in documents.items():
            results[label].append(tray_run(program, document, seconds, settle))
    for label, runs in results.items():
        cpu = [run["cpu"] for run in runs]
        names = sorted({name for run in runs for name in run["per_process"]})
        split = ", ".join(f"{name} {statistics.median(run['per_process'].get(name, 0.0) for run in runs):.1f}"
                          for name in names)
        first, last, peak = (statistics.median(values) for values in
                             zip(*[(run["pss"][0], run["pss"][-1], max(run["pss"])) for run in runs]))
        print(f"  {label:<14} CPU {median_text(cpu, '%', 1)}  [{split}]")
        print(f"  {'':<14} saves {[run['saves'] for run in runs]}, loads {[run['loads'] for run in runs]}; "
              f"PSS {first:.0f} MiB at the start, {last:.0f} at the end, peak {peak:.0f} "
              f"(growth {last - first:+.0f} MiB over {seconds} s)")
        names = sorted({name for run in runs for name in run["memory"]})
        memory = {name: [statistics.median(run["memory"].get(name, (0.0, 0.0))[i] for run in runs) for i in (0, 1)]
                  for name in names}
        anonymous[label] = sum(anon for _, anon in memory.values())
        split = ", ".join(f"{name} {pss:.0f}/{anon:.0f}" for name, (pss, anon) in memory.items())
        print(f"  {'':<14} at the end: PSS {sum(pss for pss, _ in memory.values()):.0f} MiB, "
              f"anonymous {anonymous[label]:.0f} MiB [PSS/anonymous: {split}]")
    if len(anonymous) == 2:
        (first_label, first_anon), (second_label, second_anon) = anonymous.items()
        print(f"  anonymous memory, {first_label} against {second_label}: {first_anon / second_anon:.2f}×")


def long_section(program, document, minutes=30):
    print(f"\n== Tray at rest with 25,000 entries for {minutes} minutes: memory")
    result = tray_run(program, document, minutes * 60, 10, sample_every=min(30.0, minutes * 6.0),
                      report_every=min(300.0, minutes * 60 / 6))
    pss = result["pss"]
    print(f"  PSS {pss[0]:.0f} MiB at the start, {pss[-1]:.0f} after {minutes} min, peak {max(pss):.0f} "
          f"(growth {pss[-1] - pss[0]:+.0f} MiB); CPU {result['cpu']:.1f} %; "
          f"saves {result['saves']}, loads {result['loads']}")


# ---- the main window shown, with a running timer ----

def cpu_percent(pids, seconds):
    """CPU of the processes over the next `seconds`, in % of one core."""
    before = sum(cpu_seconds(pid) for pid in pids)
    began = time.monotonic()
    time.sleep(seconds)
    return (sum(cpu_seconds(pid) for pid in pids) - before) / (time.monotonic() - began) * 100


def shown_section(program, documents, seconds, rounds, settle):
    print(f"\n== Main window shown on the timesheet with a running timer, {seconds} s after a {settle} s pause, "
          f"{rounds} round(s) alternating")
    results = {label: [] for label in documents}
    for _ in range(rounds):
        for label, document in documents.items():
            run = Run(program, document)
            try:
                if run.wait_for("drawn", "main", 120) is None:
                    raise SystemExit("the main window was not drawn within 120 s")
                time.sleep(settle)
                results[label].append(cpu_percent(run.tree(), seconds))
            finally:
                run.stop()
    empty = statistics.median(results["empty"])
    for label, cpu in results.items():
        print(f"  {label:<14} CPU {median_text(cpu, '%', 2)}  ({statistics.median(cpu) / empty:.1f}× the empty document)")


def new_user_document(document, folder):
    """The document as a new user's: the welcome tour opens at start."""
    text = re.sub(r'("didOnboard":\s*)true', r"\1false", document.read_text())
    path = folder / "store-new-user.json"
    path.write_text(text)
    return path


def press_key(key):
    """Sends a key to the main window; False when it cannot be found."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombravel$"],
                           capture_output=True, text=True).stdout.split()
    if not found:
        return False
    subprocess.run(["xdotool", "windowactivate", "--sync", found[0], "key", key], check=False)
    return True


def tour_section(program, empty, folder, seconds, settle):
    print(f"\n== The welcome tour open (a new user's empty document), {seconds} s on each page measured; "
          f"beside it the empty document's window without the tour")
    run = Run(program, new_user_document(empty, folder))
    try:
        if run.wait_for("drawn", "main", 120) is None:
            raise SystemExit("the main window was not drawn within 120 s")
        pids = run.tree()
        figures = [("first page, from the start", cpu_percent(pids, seconds))]
        for page in (2, 3, 4):
            if not press_key("Right"):
                print("  the window was not found: no key sent")
                break
            figures.append((f"page {page}, from the key", cpu_percent(pids, seconds)))
    finally:
        run.stop()
    bare = Run(program, empty)
    try:
        if bare.wait_for("drawn", "main", 120) is None:
            raise SystemExit("the main window was not drawn within 120 s")
        time.sleep(settle)
        without = cpu_percent(bare.tree(), seconds)
    finally:
        bare.stop()
    for label, cpu in figures:
        print(f"  {label:<28} CPU {cpu:.2f} %")
    print(f"  {'no tour, empty document':<28} CPU {without:.2f} %")


# ---- set_store beside a raw durable write ----

def setstore_section(binary):
    print("\n== set_store beside a raw durable write (build/host/bench/store_write_bench)")
    bench = Path(binary).parent / "bench" / "store_write_bench"
    if not bench.exists():
        print(f"  {bench} is missing: build the benchmarks first")
        return
    output = subprocess.run([str(bench)], check=True, capture_output=True, text=True).stdout
    print("\n".join("  " + line for line in output.splitlines()))


# ---- a very large document ----

class Screen:
    """Grabs the main window's area of the screen; a window of at most two colours is blank."""

    def __init__(self):
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        self.Gdk = Gdk
        Gdk.init([])
        self.root = Gdk.get_default_root_window()
        self.area = None

    def find_window(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True).stdout.split()
        if not found:
            return False
        geometry = subprocess.run(["xwininfo", "-id", found[0]], capture_output=True, text=True).stdout
        values = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)",
                                 geometry, re.MULTILINE))
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        width, height = int(values["Width"]), int(values["Height"])
        # The client area without a few pixels at its edges, which the window frame may touch.
        self.area = (x + 4, y + 4, width - 8, height - 8)
        return True

    def blank(self):
        x, y, width, height = self.area
        pixbuf = self.Gdk.pixbuf_get_from_window(self.root, x, y, width, height)
        if pixbuf is None:
            return True
        pixels, stride, channels = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
        colours = set()
        for row in range(0, height, 6):
            line = row * stride
            for column in range(0, width, 6):
                offset = line + column * channels
                colours.add(pixels[offset:offset + 3])
                if len(colours) > 2:
                    return False
        return True


def huge_section(program, document, timeout, period=0.2):
    print(f"\n== 250,000 entries: launch with the main window shown (screen and PSS every {period * 1000:.0f} ms, "
          f"up to {timeout} s)")
    try:
        screen = Screen()
    except Exception as failure:  # noqa: BLE001 - the rest still measures without screenshots
        print(f"  no screenshots ({failure})")
        screen = None
    run = Run(program, document)
    blank_since, longest_blank, first_content = None, 0.0, None
    peak, peak_split, peak_anonymous = 0.0, {}, {}
    host_peak = 0.0
    drawn_at = None
    try:
        began = time.monotonic()
        while time.monotonic() - began < timeout:
            tick = time.monotonic()
            if run.process.poll() is not None:
                print(f"  the program ended (exit status {run.process.returncode})")
                break
            pids = run.tree()
            host_peak = max(host_peak, peak_resident_mib(run.process.pid))
            split = by_name(pids, pss_mib)
            if sum(split.values()) > peak:
                peak, peak_split = sum(split.values()), split
                peak_anonymous = by_name(pids, anonymous_mib)
            if screen is not None and (screen.area is not None or screen.find_window("Ombravel")):
                now = run.elapsed()
                if screen.blank():
                    blank_since = now if blank_since is None else blank_since
                    longest_blank = max(longest_blank, now - blank_since)
                else:
                    first_content = now if first_content is None else first_content
                    blank_since = None
            drawn_at = drawn_at or run.first("drawn", "main")
            # Two more seconds after the first frame catch a window that goes blank again.
            if drawn_at is not None and run.elapsed() > drawn_at + 2000:
                break
            time.sleep(max(0.0, period - (time.monotonic() - tick)))
        load = run.first("load_store", "main")
        print(f"  launch → load_store (main): {load / 1000:.1f} s" if load is not None else "  load_store never came")
        print(f"  launch → drawn: {drawn_at / 1000:.1f} s" if drawn_at is not None
              else f"  not drawn within {timeout} s")
        if screen is not None:
            print("  first screenshot with content: "
                  + (f"{first_content / 1000:.1f} s" if first_content is not None else "none"))
            print(f"  longest stretch with a blank window: {longest_blank / 1000:.1f} s")
        split = ", ".join(f"{name} {value:.0f}/{peak_anonymous.get(name, 0.0):.0f}"
                          for name, value in sorted(peak_split.items()))
        print(f"  peak PSS of the tree: {peak:.0f} MiB, anonymous {sum(peak_anonymous.values()):.0f} MiB "
              f"[PSS/anonymous: {split}]")
        size = document.stat().st_size / 2**20
        print(f"  the host's peak (VmHWM): {host_peak:.0f} MiB for a document of {size:.0f} MiB "
              f"({host_peak / size:.1f}×)")
    finally:
        run.stop()


# ---- main ----

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary", nargs="?", default="build/host/ombravel")
    parser.add_argument("--quick", action="store_true", help="short runs: a few minutes in all")
    parser.add_argument("--long", action="store_true", help="also 30 minutes in the tray with 25,000 entries")
    parser.add_argument("--seconds", type=int, help="tray measurement per run (default 120, quick 20)")
    parser.add_argument("--runs", type=int, help="launches of each program (default 5, quick 2)")
    parser.add_argument("--only", action="append", choices=["launch", "shown", "tour", "tray", "setstore", "huge"],
                        help="run only this section (may be repeated)")
    options = parser.parse_args()

    binary = os.path.abspath(options.binary)
    bare = Path(binary).parent / "bench" / "bare_webviews"
    sections = options.only or ["launch", "shown", "tour", "tray", "setstore", "huge"]
    runs = options.runs or (2 if options.quick else 5)
    seconds = options.seconds or (20 if options.quick else 120)
    rounds = 1 if options.quick else 2
    settle = 5 if options.quick else 10
    huge_timeout = 240 if options.quick else 600

    folder = Path(tempfile.mkdtemp(prefix="ombravel-scale-documents-"))
    try:
        print("Documents")
        counts = [0, 25_000] + ([250_000] if "huge" in sections else [])
        documents = write_documents(folder, counts)
        empty, large = documents[0], documents[25_000]
        if "launch" in sections:
            programs = [("empty", [binary], empty), ("25,000 entries", [binary], large)]
            if bare.exists():
                programs += [("bare, empty", [str(bare), str(empty)], empty),
                             ("bare, message", [str(bare), str(large)], large),
                             ("bare, fetch", [str(bare), str(large), "--fetch"], large)]
            else:
                print(f"  {bare} is missing: no yardstick")
            launch_section(programs, runs, 5)
        if "shown" in sections:
            shown_section([binary], {"25,000 entries": large, "empty": empty}, seconds, rounds, settle)
        if "tour" in sections:
            tour_section([binary], empty, folder, 20 if options.quick else 60, settle)
        if "tray" in sections:
            tray_section([binary], {"25,000 entries": large, "empty": empty}, seconds, rounds, settle)
        if options.long:
            long_section([binary], large)
        if "setstore" in sections:
            setstore_section(binary)
        if "huge" in sections:
            huge_section([binary], documents[250_000], huge_timeout)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
