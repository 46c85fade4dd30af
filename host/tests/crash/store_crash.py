#!/usr/bin/env python3
"""Kills a program that saves the store at random moments and checks what a restart loads.

store_crash_driver saves numbered, growing documents through the program's own store code
and prints each number setStore acknowledged, at once, on a pipe this script reads after the
kill. After every death the driver's "check" loads the store as the program does; the load
must give the last acknowledged document or the one being saved, byte for byte, and every
copy in Backups/ must be a whole document. Temporary files left behind are counted, not
failed: the next save replaces them.

Two kinds of death:

kills       SIGKILL alone. The file system and its page cache carry on, as when only the
            program crashes.
power cuts  SIGKILL, then what the disk itself holds. The driver runs on an ext4 image on a
            loop device (itself on a private tmpfs). Once the driver is dead, the image file
            is copied while no request reaches the device, which the device's own counters
            confirm before and after the copy (otherwise the copy is taken again). The copy
            holds what ext4 had handed to the device and nothing of what was still only in
            the page cache or in a journal transaction not yet committed, like a disk after a
            power cut. It is then mounted, so ext4 replays its journal as after a reboot,
            checked, and used for the next run. ext4 is mounted with noauto_da_alloc, so its
            habit of flushing a file renamed over another cannot hide a missing flush in the
            program. Needs root (loop devices and mounts).

Prints one line of figures per kind and fails when an acknowledged save was lost or a file
was damaged.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

IMAGE_SIZE = 8 * 1024 * 1024


class Tally:
    def __init__(self, name):
        self.name = name
        self.crashes = self.lost = self.damaged = self.acknowledged = 0
        self.loads = {"acknowledged": 0, "saving": 0}
        self.leftovers = self.copies_retaken = 0
        self.problems = []

    def record(self, verdict, acknowledged):
        """Counts the verdict; returns the number the restarted program builds on."""
        self.crashes += 1
        store = verdict["store"]
        if store in self.loads:
            self.loads[store] += 1
        elif store == "lost":
            self.lost += 1
        else:
            self.damaged += 1
        self.damaged += len(verdict["damagedBackups"])
        self.leftovers += bool(verdict["leftovers"])
        if store not in self.loads or verdict["damagedBackups"]:
            self.problems.append(f"after acknowledging {acknowledged}: {json.dumps(verdict)}")
        # The document being saved reached the disk: the next program loads it and saves after it.
        return acknowledged + 1 if store == "saving" else acknowledged

    def line(self):
        text = (f"{self.name}: {self.crashes} crashes, {self.lost} acknowledged saves lost, {self.damaged} damaged files"
                f" ({self.acknowledged} saves acknowledged; the load gave the last acknowledged document"
                f" {self.loads['acknowledged']} times and the one being saved {self.loads['saving']} times;"
                f" temporary files left behind after {self.leftovers} crashes")
        if self.name == "power cuts":
            text += f"; {self.copies_retaken} disk copies taken again"
        return text + ")"


def run_and_kill(driver, folder, delay, tally):
    """Starts the driver, kills it the delay after it has loaded; returns the last number it acknowledged, if any."""
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen([driver, "save", str(folder)], stdout=subprocess.PIPE, stderr=errors)
        # Timed from the end of the load, which takes longer than a save, so that the kills land among the saves.
        ready = process.stdout.readline() == b"ready\n"
        if ready:
            time.sleep(delay)
            process.kill()
        # Read through the same buffer as the first line: it may already hold the first numbers.
        out = process.stdout.read()
        process.wait()
        if process.returncode != -9:
            errors.seek(0)
            raise RuntimeError(f"the driver ended by itself ({process.returncode}): {errors.read().decode().strip()}")
    numbers = [int(word) for word in out.split()]
    tally.acknowledged += len(numbers)
    return numbers[-1] if numbers else None


def check(driver, folder, acknowledged):
    done = subprocess.run([driver, "check", str(folder), str(acknowledged)], capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


def kills(driver, count, rng, work):
    tally = Tally("kills")
    folder = work / "kills" / "data"
    folder.mkdir(parents=True)
    acknowledged = 0
    for _ in range(count):
        acknowledged = run_and_kill(driver, folder, rng.uniform(0, 0.02), tally) or acknowledged
        acknowledged = tally.record(check(driver, folder, acknowledged), acknowledged)
        if tally.problems:
            break  # the driver cannot continue from a damaged store
    return tally


def sh(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()


def device_activity(device):
    """The device's request counters; equal readings with nothing in flight mean nothing was written in between."""
    block = Path("/sys/block") / Path(device).name
    fields = (block / "stat").read_text().split()
    # Completed writes and their sectors, requests in flight, discards, flushes.
    return [fields[i] for i in (4, 6, 8, 11, 15) if i < len(fields)] + (block / "inflight").read_text().split()


def copy_disk(device, image, copy, tally):
    """Copies the image while the device is quiet, as a power cut would freeze it."""
    for _ in range(50):
        before = device_activity(device)
        shutil.copyfile(image, copy)
        if before == device_activity(device) and before[2] == "0":
            return
        tally.copies_retaken += 1
        time.sleep(0.01)
    raise RuntimeError("the loop device never stayed quiet long enough to copy its image")


def mount(image, mountpoint):
    sh("mount", "-t", "ext4", "-o", "loop,noauto_da_alloc", str(image), str(mountpoint))
    device = sh("findmnt", "-n", "-o", "SOURCE", str(mountpoint))
    if Path(f"/sys/block/{Path(device).name}/loop/dio").read_text().strip() != "0":
        raise RuntimeError("the loop device reads its image directly; the copy would not see its writes in order")
    return device


def power_cuts(driver, count, rng, work):
    tally = Tally("power cuts")
    ram, mountpoint = work / "ram", work / "mnt"
    ram.mkdir()
    mountpoint.mkdir()
    sh("mount", "-t", "tmpfs", "-o", "size=128m", "tmpfs", str(ram))
    try:
        image = ram / "disk-0.img"
        with open(image, "wb") as file:
            file.truncate(IMAGE_SIZE)
        sh("mkfs.ext4", "-q", "-F", str(image))
        device = mount(image, mountpoint)
        # The program's data folder exists before it starts, as its start-up makes sure.
        (mountpoint / "data").mkdir()
        root = os.open(mountpoint, os.O_RDONLY | os.O_DIRECTORY)
        os.fsync(root)
        os.close(root)
        acknowledged = 0
        for cut in range(1, count + 1):
            acknowledged = run_and_kill(driver, mountpoint / "data", rng.uniform(0, 0.04), tally) or acknowledged
            copy = ram / f"disk-{cut}.img"
            copy_disk(device, image, copy, tally)
            # The old disk is thrown away: a fresh name for every copy, so nothing the old
            # loop device still writes on its way out can reach the next one.
            sh("umount", str(mountpoint))
            image.unlink()
            image, device = copy, mount(copy, mountpoint)
            acknowledged = tally.record(check(driver, mountpoint / "data", acknowledged), acknowledged)
            if tally.problems:
                break
    finally:
        subprocess.run(["umount", str(mountpoint)], capture_output=True)
        subprocess.run(["umount", str(ram)], capture_output=True)
    return tally


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--driver", required=True, help="the store_crash_driver program")
    parser.add_argument("--kills", type=int, default=300)
    parser.add_argument("--power-cuts", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(2**32)
    rng = random.Random(seed)
    print(f"seed {seed}", flush=True)

    work = Path(tempfile.mkdtemp(prefix="ombravel-crash-"))
    tallies = []
    try:
        if options.kills:
            tallies.append(kills(options.driver, options.kills, rng, work))
            print(tallies[-1].line(), flush=True)
        if options.power_cuts and os.geteuid() != 0:
            print("power cuts: skipped (loop devices and mounts need root)", flush=True)
        elif options.power_cuts:
            tallies.append(power_cuts(options.driver, options.power_cuts, rng, work))
            print(tallies[-1].line(), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    problems = [problem for tally in tallies for problem in tally.problems]
    for problem in problems:
        print("FAILED", problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
