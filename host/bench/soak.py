"""Memory over time: runs the real program in the tray for 30 minutes with a running timer
(the tray's clock ticking every second), activity recording on (the main window samples every
30 s) and a save every 10 s, and prints the process tree's PSS at the start and the end.
Growth should stay under 5 %. Prints figures and judges nothing. Run it on a Release build,
under a display:

    scripts/with-display.sh /usr/bin/python3 host/bench/soak.py build/host/ombravel [--minutes N]

Each save is one a person makes: every 10 s the running entry's notes are typed anew in the
hidden main window (through WebKit's remote inspector, see inspector.py), and the window saves
the whole document, which keeps its size. With `--saves timer` they come through the local
API instead: the timer is stopped and started again on the same project, two saves a cycle,
and every cycle adds an entry to today's list, so memory also grows with the rows drawn. The
document is the synthetic one of 25,000 entries (see scale_bench.py).

The first saves grow the web process to its working size (the other window reads every
save back), so the start is taken after two minutes of saving. Memory is sampled at every
cycle of saves. The JavaScript heap rises and falls by tens of megabytes between collections,
so each minute gives two figures: its lowest sample (what stays after a collection: a leak raises
it) and its median; the start and end figures are medians of those over the first and the
last five minutes. Beside PSS the script prints the anonymous memory (the processes' heaps
without library pages), which other programs on the machine do not move.
"""

import argparse
import json
import os
import shutil
import signal
import socket
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from inspector import PageInspector, page_socket_path  # noqa: E402
from processes import anonymous_mib, by_name, pss_mib  # noqa: E402
from scale_bench import Run, write_documents  # noqa: E402


TOKEN = "5a" * 32
SAVE_EVERY = 10.0
SAMPLE_EVERY = 60.0
WARM_UP = 120.0
WINDOW = 5  # minutes in each median
# Types the next note into the timer card's notes field, as a key press would.
TYPE_NOTES = """(() => {
  const field = document.querySelector('input[aria-label="Notes"]');
  field.value = 'Soak note ' + (window.soakNotes = (window.soakNotes ?? 0) + 1);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return window.soakNotes;
})()"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def call(port, method, path, body=None):
    """One API request; answers (status, parsed body)."""
    data = b"" if body is None else json.dumps(body).encode()
    request = (f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Bearer {TOKEN}\r\n"
               f"Content-Type: application/json\r\nContent-Length: {len(data)}\r\nConnection: close\r\n\r\n").encode()
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(request + data)
        chunks = []
        while chunk := connection.recv(65536):
            chunks.append(chunk)
    head, _, payload = b"".join(chunks).partition(b"\r\n\r\n")
    return int(head.split()[1]), json.loads(payload)


def wait_for_api(port, timeout=120.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            status, timer = call(port, "GET", "/v1/timer")
            if status == 200 and timer.get("running"):
                return timer
        except OSError:
            pass
        time.sleep(0.5)
    raise SystemExit("the program's API did not answer with a running timer within 120 s")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default="build/host/ombravel")
    parser.add_argument("--minutes", type=float, default=30.0)
    parser.add_argument("--save-every", type=float, default=SAVE_EVERY, metavar="SECONDS",
                        help="a shorter period shows within minutes whether memory follows the number of saves")
    parser.add_argument("--saves", choices=("notes", "timer"), default="notes",
                        help="typed notes (the default) or the timer stopped and started through the API")
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # ending the script still ends the program

    folder = Path(tempfile.mkdtemp(prefix="ombravel-soak-"))
    run = page = None
    try:
        document = write_documents(folder, [25_000])[25_000]
        port = free_port()
        api = json.dumps({"enabled": True, "port": port, "token": TOKEN}, indent=2) + "\n"
        typing = options.saves == "notes"
        if typing:  # only then does the program serve its pages to the inspector
            inspector_port = free_port()
            os.environ["WEBKIT_INSPECTOR_HTTP_SERVER"] = f"127.0.0.1:{inspector_port}"
        run = Run([str(Path(options.binary).resolve()), "--hidden"], document, files={"api.json": api})
        timer = wait_for_api(port)
        target = {"client": timer["client"], "project": timer["project"]}
        if typing:
            page = PageInspector(inspector_port, page_socket_path(inspector_port, "ombravel://app/"))

        def save():
            """One cycle of saves; answers how many API calls failed."""
            if typing:
                page.evaluate(TYPE_NOTES)
                return 0
            stopped, _ = call(port, "POST", "/v1/timer/stop")
            started, _ = call(port, "POST", "/v1/timer/start", target)
            return (stopped != 200) + (started != 200)

        print(f"== Soak: {options.minutes:g} min in the tray after {WARM_UP:g} s of warming up; timer running, "
              f"a cycle of saves ({options.saves}) every {options.save_every:g} s")
        print(f"  PSS before any save: {run.pss():.0f} MiB")
        failures = 0
        minutes = {"PSS": [], "anonymous": []}  # per minute: (lowest, median)
        minute = {"PSS": [], "anonymous": []}
        began = time.monotonic()
        next_minute = WARM_UP + SAMPLE_EVERY
        while len(minutes["PSS"]) < max(1, round(options.minutes)):
            elapsed = time.monotonic() - began
            failures += save()
            if elapsed >= WARM_UP:
                shares = by_name(run.tree(), pss_mib)
                minute["PSS"].append(sum(shares.values()))
                minute["anonymous"].append(sum(by_name(run.tree(), anonymous_mib).values()))
            if elapsed >= next_minute:
                for name in minute:
                    minutes[name].append((min(minute[name]), statistics.median(minute[name])))
                    minute[name] = []
                parts = ", ".join(f"{name} {value:.0f}" for name, value in sorted(shares.items()))
                print(f"  {(elapsed - WARM_UP) / 60:5.1f} min: PSS lowest {minutes['PSS'][-1][0]:.0f}, median "
                      f"{minutes['PSS'][-1][1]:.0f} MiB [last sample: {parts}]; anonymous lowest "
                      f"{minutes['anonymous'][-1][0]:.0f}, median {minutes['anonymous'][-1][1]:.0f} MiB; "
                      f"saves {run.count('set_store')}")
                sys.stdout.flush()
                next_minute += SAMPLE_EVERY
            time.sleep(max(0.0, options.save_every - (time.monotonic() - began - elapsed)))
        for name, rows in minutes.items():
            for column, label in ((0, "lowest"), (1, "median")):
                first = statistics.median(row[column] for row in rows[:WINDOW])
                last = statistics.median(row[column] for row in rows[-WINDOW:])
                print(f"  {name} {label} of each minute, medians of the first and last {WINDOW} minutes: {first:.0f} and "
                      f"{last:.0f} MiB, growth {(last - first) / first * 100:+.1f} % (goal: under 5 %)")
        calls = "" if typing else f", failed API calls {failures}"
        print(f"  saves {run.count('set_store')}, activity samples {run.count('activity_sample')}{calls}")
    finally:
        if page:
            page.close()
        if run:
            run.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
