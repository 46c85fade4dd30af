"""Prints how long the real program takes until both windows have loaded the store, and
the memory (PSS) of its whole process tree when idle. Run it under a display, e.g.
scripts/with-display.sh /usr/bin/python3 host/bench/startup_bench.py build/host/ombravel
"""

import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from processes import process_tree, pss_mib

RUNS = 5
IDLE_SECONDS = 5


def one_run(binary, measure_memory):
    root = Path(tempfile.mkdtemp(prefix="ombravel-bench-"))
    for name in ("home", "data", "runtime"):
        (root / name).mkdir(mode=0o700)
    env = dict(os.environ, HOME=str(root / "home"), XDG_DATA_HOME=str(root / "data"),
               XDG_RUNTIME_DIR=str(root / "runtime"), OMBRAVEL_TRACE="1")
    started = time.monotonic() * 1000
    program = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE, text=True)
    ready = {}
    deadline = time.monotonic() + 30
    try:
        while len(ready) < 2 and time.monotonic() < deadline:
            if not select.select([program.stderr], [], [], 0.5)[0]:
                continue
            line = program.stderr.readline()
            parts = line.split()
            if len(parts) == 4 and parts[0] == "ombravel-trace" and parts[3] == "load_store":
                ready.setdefault(parts[2], float(parts[1]) - started)
        if len(ready) < 2:
            raise SystemExit("the windows did not load the store within 30 s")
        memory = None
        if measure_memory:
            time.sleep(IDLE_SECONDS)
            memory = sum(pss_mib(pid) for pid in process_tree(program.pid))
        return max(ready.values()), memory
    finally:
        program.terminate()
        program.wait(timeout=10)
        shutil.rmtree(root, ignore_errors=True)


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/host/ombravel")
    one_run(binary, False)  # warm the file cache
    times, memory = [], None
    for run in range(RUNS):
        elapsed, measured = one_run(binary, run == 0)
        times.append(elapsed)
        memory = measured if measured is not None else memory
    print(f"start to both windows ready: median {statistics.median(times):.0f} ms, "
          f"min {min(times):.0f} ms, max {max(times):.0f} ms over {RUNS} runs (goal: 1200 ms)")
    print(f"process tree PSS after {IDLE_SECONDS} s idle: {memory:.0f} MiB (goal: under 350 MiB)")


if __name__ == "__main__":
    main()
