"""Prints what syncing through a folder costs with the real program and two real Syncthing
instances on loopback: how long after Syncthing delivers the other computer's file the change
is in this computer's document, and the share of a core the program takes, syncing, while
nothing changes, beside the same program once it stops syncing. Judges nothing. Run it under a
display after a build, e.g.
scripts/with-display.sh /usr/bin/python3 host/bench/sync_bench.py build/host/ombravel [--rounds 10] [--idle-seconds 60]
"""

import argparse
import json
import os
import statistics
import sys
import time
from pathlib import Path

parser = argparse.ArgumentParser()
parser.add_argument("binary")
parser.add_argument("--rounds", type=int, default=10)
parser.add_argument("--idle-seconds", type=float, default=60)
options = parser.parse_args()
os.environ["OMBRAVEL_BINARY"] = str(Path(options.binary).resolve())
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from harness import BINARY, ProgramTestCase, wait_until  # noqa: E402
from syncthing_peer import SyncthingPeer  # noqa: E402
from test_sync_folder import CLIENT, PASSPHRASE, PROJECT, Computer, entries_by_notes  # noqa: E402

POLL = 0.005
TICKS = os.sysconf("SC_CLK_TCK")


class Bench(ProgramTestCase):
    def runTest(self):
        pass


def file_state(path):
    try:
        stat = path.stat()
        return stat.st_ino, stat.st_size, stat.st_mtime_ns
    except FileNotFoundError:
        return None


def has_notes(computer, notes):
    try:
        return notes in entries_by_notes(computer.store())
    except (OSError, ValueError):
        return False


def program_tree(data_dir):
    """The program whose data folder this is, and its web processes."""
    marker = f"XDG_DATA_HOME={data_dir.parent}".encode()
    parents = {}
    roots = []
    for entry in Path("/proc").glob("[0-9]*"):
        try:
            parents[int(entry.name)] = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            if os.readlink(entry / "exe") == BINARY and marker in (entry / "environ").read_bytes().split(b"\0"):
                roots.append(int(entry.name))
        except (OSError, ValueError, IndexError):
            continue
    tree = set(roots)
    grew = True
    while grew:
        added = {pid for pid, parent in parents.items() if parent in tree} - tree
        tree |= added
        grew = bool(added)
    return tree


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError):
            continue
    return total / TICKS


def share_of_a_core(data_dir, seconds):
    pids = program_tree(data_dir)
    before, began = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pids) - before) / (time.monotonic() - began)


def main():
    bench = Bench()
    bench.setUp()
    try:
        desk, laptop = Computer(bench, "desk"), Computer(bench, "laptop")
        (desk.data_dir / "store.json").write_text(
            json.dumps({"version": 1, "settings": {"didOnboard": True}, "clients": [CLIENT], "projects": [PROJECT]}),
            encoding="utf-8")
        engines = [SyncthingPeer(bench, bench.root / f"syncthing-{name}", bench.root / f"Sync-{name}")
                   for name in ("desk", "laptop")]
        engines[0].introduce(engines[1])
        engines[1].introduce(engines[0])
        for engine in engines:
            engine.start()
        desk.start()
        laptop.start()
        desk.sync("setup", "--folder", str(engines[0].folder), "--passphrase-stdin", passphrase=PASSPHRASE + "\n")
        device = desk.status()["device"]
        delivered_file = engines[1].folder / f"{device}.sync"
        assert wait_until(lambda: (engines[1].folder / "ombravel-space.json").exists(), timeout=60)
        laptop.sync("setup", "--folder", str(engines[1].folder), "--passphrase-stdin", passphrase=PASSPHRASE + "\n")
        assert wait_until(lambda: laptop.store().get("clients"), timeout=60)

        after_delivery, end_to_end = [], []
        for round_number in range(options.rounds):
            notes = f"Round {round_number}"
            seen = file_state(delivered_file)
            began = time.monotonic()
            desk.timer("POST", "/v1/timer/start", {"client": CLIENT["name"], "project": PROJECT["name"], "notes": notes})
            while file_state(delivered_file) == seen:
                time.sleep(POLL)
            delivered = time.monotonic()
            while not has_notes(laptop, notes):
                time.sleep(POLL)
            merged = time.monotonic()
            after_delivery.append(1000 * (merged - delivered))
            end_to_end.append(1000 * (merged - began))
        desk.timer("POST", "/v1/timer/stop")
        time.sleep(15)  # both settle: the stop reaches the laptop, the pages collect their garbage

        print(f"Change on the desk in the laptop's document after Syncthing delivered the file "
              f"({options.rounds} rounds): median {statistics.median(after_delivery):.0f} ms, "
              f"longest {max(after_delivery):.0f} ms")
        print(f"API call on the desk to the laptop's document: median {statistics.median(end_to_end):.0f} ms, "
              f"longest {max(end_to_end):.0f} ms")
        syncing = share_of_a_core(laptop.data_dir, options.idle_seconds)
        laptop.sync("off")
        time.sleep(2)
        alone = share_of_a_core(laptop.data_dir, options.idle_seconds)
        print(f"The laptop's program while nothing changes, {options.idle_seconds:.0f} s each: "
              f"syncing {syncing:.3f} % of a core, not syncing {alone:.3f} %")
    finally:
        bench.doCleanups()


if __name__ == "__main__":
    main()
