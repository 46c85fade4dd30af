"""Prints requests per second and p50/p99 latency of GET /v1/timer through the real program
(host → main window → host) at 1 and 8 concurrent clients, one request per connection, beside
the same load against a trivial loopback HTTP server of this script, in the same run; then
where a request's time goes inside the program. Run it under a display after a build, e.g.
scripts/with-display.sh /usr/bin/python3 host/bench/api_bench.py build/host/ombravel
"""

import json
import multiprocessing
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from processes import process_tree

APP_ID = "com.tolvanderik.ombravel"
TOKEN = "be" * 32
CONCURRENCY = (1, 8)
WARM_UP_SECONDS = 1.0
MEASURE_SECONDS = 5.0
TRACED_REQUESTS = 300
EVERYDAY_STORE = {
    "version": 1,
    "settings": {"didOnboard": True},
    "clients": [{"id": "ACME", "name": "Acme Co", "email": "", "address": "", "currencyCode": "USD",
                 "hourlyRateCents": 12000, "createdAt": 0}],
    "projects": [{"id": "WEB", "clientId": "ACME", "name": "Website", "colorHex": "#4F7CFF", "isArchived": False}],
    "entries": [],
    "invoices": [],
}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def timer_request(port):
    return (f"GET /v1/timer HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Bearer {TOKEN}\r\n"
            "Connection: close\r\n\r\n").encode()


def exchange(port, request):
    """One request on a fresh connection; answers the whole response."""
    with socket.create_connection(("127.0.0.1", port)) as connection:
        connection.sendall(request)
        chunks = []
        while chunk := connection.recv(65536):
            chunks.append(chunk)
    return b"".join(chunks)


def trivial_server(port, ready):
    """A loopback server that answers every request at once with a fixed JSON body, one connection at a time."""
    body = b'{"running":false}'
    reply = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + str(len(body)).encode() +
             b"\r\nConnection: close\r\n\r\n" + body)
    with socket.socket() as server:
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind(("127.0.0.1", port))
        server.listen(128)
        ready.set()
        while True:
            connection, _ = server.accept()
            with connection:
                received = b""
                while b"\r\n\r\n" not in received:
                    chunk = connection.recv(8192)
                    if not chunk:
                        break
                    received += chunk
                connection.sendall(reply)
                connection.shutdown(socket.SHUT_RDWR)


def client(port, start_at, stop_at, results):
    """Requests back to back from start_at to stop_at (monotonic seconds); sends back its latencies."""
    request = timer_request(port)
    latencies, failures = [], 0
    while time.monotonic() < start_at:
        time.sleep(0.001)
    while time.monotonic() < stop_at:
        began = time.perf_counter()
        response = exchange(port, request)
        latencies.append((time.perf_counter() - began) * 1000)
        failures += not response.startswith(b"HTTP/1.1 200 ")
    results.put((latencies, failures))


def load(port, clients, seconds):
    """Runs that many client processes at once; answers (requests per second, latencies in ms, failures)."""
    results = multiprocessing.Queue()
    start_at = time.monotonic() + 0.3
    workers = [multiprocessing.Process(target=client, args=(port, start_at, start_at + seconds, results))
               for _ in range(clients)]
    for worker in workers:
        worker.start()
    latencies, failures = [], 0
    for _ in workers:
        some, failed = results.get()
        latencies += some
        failures += failed
    for worker in workers:
        worker.join()
    return len(latencies) / seconds, latencies, failures


def cpu_seconds(root_pid):
    """CPU time (user and system) so far of each process of the tree, by process name, and of
    the program's main thread alone, where windows, events and commands take turns."""
    ticks = os.sysconf("SC_CLK_TCK")
    used = {}
    sources = [(pid, f"/proc/{pid}/stat") for pid in process_tree(root_pid)]
    sources.append((root_pid, f"/proc/{root_pid}/task/{root_pid}/stat"))
    for pid, stat in sources:
        try:
            name = Path(f"/proc/{pid}/comm").read_text().strip()
            fields = Path(stat).read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if "/task/" in stat:
            name += " main thread"
        used[name] = used.get(name, 0) + (int(fields[11]) + int(fields[12])) / ticks
    return used


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure(name, port, program_pid=None):
    """Prints a row per concurrency; for the program also its CPU time per request, by process."""
    for clients in CONCURRENCY:
        load(port, clients, WARM_UP_SECONDS)
        before = cpu_seconds(program_pid) if program_pid else {}
        rate, latencies, failures = load(port, clients, MEASURE_SECONDS)
        print(f"{name:<26} {clients} client{'s' if clients > 1 else ' '}: {rate:7.0f} requests/s, "
              f"p50 {percentile(latencies, 0.5):6.2f} ms, p99 {percentile(latencies, 0.99):6.2f} ms"
              + (f", {failures} not 200" if failures else ""))
        if program_pid:
            after = cpu_seconds(program_pid)
            requests = rate * MEASURE_SECONDS
            spent = ", ".join(f"{process} {(after[process] - before.get(process, 0)) / requests * 1e6:.0f} µs"
                              for process in sorted(after) if after[process] > before.get(process, 0))
            print(f"{'':<26} CPU per request: {spent}")


class Program:
    """The real program with private folders and the API on; with `trace`, its api_reply calls are timed."""

    def __init__(self, binary, trace):
        self.root = Path(tempfile.mkdtemp(prefix="ombravel-api-bench-"))
        for name in ("home", "data", "config", "runtime"):
            (self.root / name).mkdir(mode=0o700)
        self.port = free_port()
        data = self.root / "data" / APP_ID
        data.mkdir(parents=True)
        (data / "api.json").write_text(json.dumps({"enabled": True, "port": self.port, "token": TOKEN}))
        # A user who has seen the welcome tour: its animation would share the page's thread with every answer.
        (data / "store.json").write_text(json.dumps(EVERYDAY_STORE))
        env = dict(os.environ, HOME=str(self.root / "home"), XDG_DATA_HOME=str(self.root / "data"),
                   XDG_CONFIG_HOME=str(self.root / "config"), XDG_RUNTIME_DIR=str(self.root / "runtime"))
        if trace:
            env["OMBRAVEL_TRACE"] = "1"
        self.replies = []
        self.process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read_trace, daemon=True).start()

    def _read_trace(self):
        # Draining standard error also keeps the program from blocking on a full pipe.
        for line in self.process.stderr:
            parts = line.split()
            if len(parts) == 4 and parts[0] == "ombravel-trace" and parts[3] == "api_reply":
                self.replies.append(float(parts[1]))

    def wait_until_answering(self):
        deadline = time.monotonic() + 60
        request = timer_request(self.port)
        while time.monotonic() < deadline:
            try:
                if exchange(self.port, request).startswith(b"HTTP/1.1 200 "):
                    return
            except OSError:
                pass
            time.sleep(0.2)
        raise SystemExit("the program's local API did not answer within 60 s")

    def end(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        shutil.rmtree(self.root, ignore_errors=True)


def where_time_goes(program):
    """One client, one request at a time: the time until the page's api_reply reaches the host
    (accept, read, relay, event into the page, handler, command back) and the time after it
    (the waiting thread wakes, writes and closes)."""
    request = timer_request(program.port)
    time.sleep(0.5)
    program.replies.clear()
    sent, received = [], []
    for _ in range(TRACED_REQUESTS):
        sent.append(time.monotonic() * 1000)
        exchange(program.port, request)
        received.append(time.monotonic() * 1000)
    time.sleep(0.5)
    if len(program.replies) != TRACED_REQUESTS:
        print(f"  (trace unusable: {len(program.replies)} api_reply calls for {TRACED_REQUESTS} requests)")
        return
    there = [reply - start for start, reply in zip(sent, program.replies)]
    back = [end - reply for end, reply in zip(received, program.replies)]
    print(f"  request sent → api_reply reaches the host: p50 {statistics.median(there):.2f} ms, "
          f"p99 {percentile(there, 0.99):.2f} ms")
    print(f"  api_reply → response received:            p50 {statistics.median(back):.2f} ms, "
          f"p99 {percentile(back, 0.99):.2f} ms")


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/host/ombravel")
    multiprocessing.set_start_method("fork")

    trivial_port = free_port()
    ready = multiprocessing.Event()
    trivial = multiprocessing.Process(target=trivial_server, args=(trivial_port, ready), daemon=True)
    trivial.start()
    ready.wait(10)

    try:
        program = Program(binary, trace=False)
        try:
            program.wait_until_answering()
            print(f"GET /v1/timer, one request per connection, {MEASURE_SECONDS:.0f} s per row "
                  f"(goal for the program at 8 clients: p99 within 5 ms, at least 2000 requests/s)")
            measure("trivial loopback server", trivial_port)
            measure("Ombravel", program.port, program.process.pid)
        finally:
            program.end()
        # The trace costs time of its own, so it only runs for the breakdown.
        program = Program(binary, trace=True)
        try:
            program.wait_until_answering()
            print(f"Inside Ombravel (command trace on), {TRACED_REQUESTS} requests one at a time:")
            where_time_goes(program)
        finally:
            program.end()
    finally:
        trivial.terminate()


if __name__ == "__main__":
    main()
