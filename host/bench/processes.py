"""A program's process tree and what it costs, read from /proc: shared by the benchmarks.

Every reader answers 0 (or "?") once the process has gone, so a tree that changes while it is
measured adds up without errors."""

import os
import re
from pathlib import Path

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def process_tree(root_pid):
    children = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    tree, pending = [], [root_pid]
    while pending:
        pid = pending.pop()
        tree.append(pid)
        pending.extend(children.get(pid, []))
    return tree


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def field_mib(path, field):
    """One "<field>: <n> kB" line of a /proc file, in MiB; 0 once the process has gone."""
    try:
        text = Path(path).read_text()
    except OSError:
        return 0.0
    match = re.search(rf"^{field}:\s+(\d+) kB", text, re.MULTILINE)
    return int(match.group(1)) / 1024 if match else 0.0


def rollup_mib(pid, field):
    """One field of the process's memory summary, in MiB."""
    return field_mib(f"/proc/{pid}/smaps_rollup", field)


def pss_mib(pid):
    return rollup_mib(pid, "Pss")


def anonymous_mib(pid):
    """The process's own heap and stacks: unlike PSS, it does not move with other programs sharing WebKit."""
    return rollup_mib(pid, "Anonymous")


def peak_resident_mib(pid):
    """The most memory the process has held at once (VmHWM), in MiB."""
    return field_mib(f"/proc/{pid}/status", "VmHWM")


def cpu_seconds(pid):
    """User and system time of the process so far."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def by_name(pids, measure):
    """The measure summed over processes of the same name (the host, the web process...)."""
    totals = {}
    for pid in pids:
        name = process_name(pid)
        totals[name] = totals.get(name, 0.0) + measure(pid)
    return totals
