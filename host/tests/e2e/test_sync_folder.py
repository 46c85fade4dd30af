"""Two copies of the real program, each with its own data folder, syncing one library through
two real Syncthing instances on loopback."""

import http.client
import json
import subprocess
import types
import unittest
from pathlib import Path

from harness import APP_ID, BINARY, ProgramTestCase, WebDriverSession, free_port, wait_until
from syncthing_peer import SyncthingPeer

CLIENT = {"id": "C1", "name": "Acme Lisbon", "email": "", "address": "", "currencyCode": "EUR",
          "hourlyRateCents": 9000, "createdAt": 0}
PROJECT = {"id": "P1", "clientId": "C1", "name": "Website", "colorHex": "#4F7CFF", "isArchived": False}
PASSPHRASE = "plum orchard at dusk"
# Texts that must never appear in clear in the folder.
SECRETS = [b"Acme Lisbon", b"Desk work", b"Laptop work", b"Written while away"]
# Delivery through Syncthing takes a few seconds; the waits are generous for a busy machine.
DELIVERY = 60


class Computer:
    """One copy of the program: its own home and data folders, its local API, its WebDriver session."""

    def __init__(self, test, name):
        self.test = test
        self.root = test.root / name
        for folder in ("home", "data", "config"):
            (self.root / folder).mkdir(parents=True, mode=0o700)
        self.env = dict(test.env, HOME=str(self.root / "home"), XDG_DATA_HOME=str(self.root / "data"),
                        XDG_CONFIG_HOME=str(self.root / "config"))
        self.data_dir = self.root / "data" / APP_ID
        self.data_dir.mkdir(parents=True)
        self.port = free_port()
        self.token = (name.encode().hex() * 64)[:64]
        (self.data_dir / "api.json").write_text(
            json.dumps({"enabled": True, "port": self.port, "token": self.token}), encoding="utf-8")

    def start(self):
        # The session starts the program with this computer's folders; the test ends it with its own.
        host = types.SimpleNamespace(command_prefix=(), env=self.env, processes=self.test.processes,
                                     binaries=self.test.binaries, addCleanup=self.test.addCleanup)
        self.driver = WebDriverSession(host)
        self.driver.settled_store(self.data_dir)

    def sync(self, *words, passphrase=None):
        """Runs 'ombravel sync …' as a terminal would."""
        return subprocess.run([BINARY, "sync", *words], env=self.env, capture_output=True, text=True, timeout=60,
                              input=passphrase)

    def status(self):
        answer = self.sync("status", "--json")
        self.test.assertEqual(answer.returncode, 0, answer.stderr)
        return json.loads(answer.stdout)

    def store(self):
        return json.loads((self.data_dir / "store.json").read_text(encoding="utf-8"))

    def timer(self, method, path, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=15)
        try:
            connection.request(method, path, body=json.dumps(body) if body is not None else None,
                               headers={"Authorization": f"Bearer {self.token}", "Content-Type": "application/json"})
            response = connection.getresponse()
            return response.status, json.loads(response.read())
        finally:
            connection.close()


def entries_by_notes(store):
    return {entry.get("notes", ""): entry for entry in store.get("entries", [])}


def running_notes(store):
    return sorted(entry.get("notes", "") for entry in store.get("entries", []) if "end" not in entry)


def folder_bytes(folder: Path):
    return {path.name: path.read_bytes() for path in folder.rglob("*") if path.is_file()
            and ".stfolder" not in path.parts}


class SyncThroughSyncthingTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.desk = Computer(self, "desk")
        self.laptop = Computer(self, "laptop")
        (self.desk.data_dir / "store.json").write_text(
            json.dumps({"version": 1, "clients": [CLIENT], "projects": [PROJECT]}), encoding="utf-8")
        self.desk_engine = SyncthingPeer(self, self.root / "syncthing-desk", self.root / "Sync-desk")
        self.laptop_engine = SyncthingPeer(self, self.root / "syncthing-laptop", self.root / "Sync-laptop")
        self.desk_engine.introduce(self.laptop_engine)
        self.laptop_engine.introduce(self.desk_engine)
        self.desk_engine.start()
        self.laptop_engine.start()
        self.desk.start()
        self.laptop.start()

    def test_one_library_on_two_computers(self):
        desk_folder, laptop_folder = self.desk_engine.folder, self.laptop_engine.folder

        # The desk creates the space while its program runs; the program starts syncing by itself.
        made = self.desk.sync("setup", "--folder", str(desk_folder), "--passphrase-stdin", passphrase=PASSPHRASE + "\n")
        self.assertEqual(made.returncode, 0, made.stderr)
        desk_device = self.desk.status()["device"]
        self.assertTrue(wait_until(lambda: (laptop_folder / f"{desk_device}.sync").exists(), timeout=DELIVERY))
        self.assertTrue(wait_until(lambda: (laptop_folder / "ombravel-space.json").exists(), timeout=DELIVERY))

        # The key stays in the data folder, for its owner only; the passphrase is in no process's command line.
        self.assertEqual((self.desk.data_dir / "sync.key").stat().st_mode & 0o777, 0o600)
        self.assertNotIn("sync.key", {path.name for path in desk_folder.rglob("*")})
        for cmdline in Path("/proc").glob("[0-9]*/cmdline"):
            try:
                self.assertNotIn(PASSPHRASE.encode(), cmdline.read_bytes())
            except OSError:
                continue

        # A wrong passphrase is refused with a sentence and writes nothing into the folder.
        before = folder_bytes(laptop_folder)
        refused = self.laptop.sync("setup", "--folder", str(laptop_folder), "--passphrase-stdin",
                                   passphrase="plum orchard at dawn\n")
        self.assertEqual(refused.returncode, 1)
        self.assertEqual(refused.stderr.strip(), "This passphrase doesn't open the library in the sync folder. "
                                                 "Enter the passphrase it was set up with.")
        self.assertEqual(folder_bytes(laptop_folder), before)

        # The laptop joins and receives the whole library.
        joined = self.laptop.sync("setup", "--folder", str(laptop_folder), "--passphrase-stdin",
                                  passphrase=PASSPHRASE + "\n")
        self.assertEqual(joined.returncode, 0, joined.stderr)
        self.assertTrue(wait_until(lambda: [c["name"] for c in self.laptop.store().get("clients", [])] == ["Acme Lisbon"],
                                   timeout=DELIVERY))
        laptop_device = self.laptop.status()["device"]
        self.assertTrue(wait_until(lambda: [peer["device"] for peer in self.desk.status()["peers"]] == [laptop_device],
                                   timeout=DELIVERY))

        # Timers started on both through their local APIs: the later start wins on both.
        self.assertEqual(self.desk.timer("POST", "/v1/timer/start",
                                         {"client": "Acme Lisbon", "project": "Website", "notes": "Desk work"})[0], 200)
        self.assertTrue(wait_until(lambda: "Desk work" in entries_by_notes(self.laptop.store()), timeout=DELIVERY))
        self.assertEqual(self.laptop.timer("POST", "/v1/timer/start",
                                           {"client": "Acme Lisbon", "project": "Website", "notes": "Laptop work"})[0], 200)
        for computer in (self.desk, self.laptop):
            self.assertTrue(wait_until(lambda: running_notes(computer.store()) == ["Laptop work"] and
                                       "end" in entries_by_notes(computer.store()).get("Desk work", {}), timeout=DELIVERY),
                            computer.store())

        # An edit made while the laptop's engine is stopped arrives once it runs again: a timer started
        # on the desk, which stops the laptop's.
        self.laptop_engine.stop()
        self.assertEqual(self.desk.timer("POST", "/v1/timer/start", {"client": "Acme Lisbon", "project": "Website",
                                                                     "notes": "Written while away"})[0], 200)
        self.assertTrue(wait_until(lambda: running_notes(self.desk.store()) == ["Written while away"]))
        self.assertEqual(running_notes(self.laptop.store()), ["Laptop work"])
        self.laptop_engine.start()
        self.assertTrue(wait_until(lambda: running_notes(self.laptop.store()) == ["Written while away"],
                                   timeout=DELIVERY), self.laptop.store().get("entries"))

        # Nothing in either folder is in clear.
        for folder in (desk_folder, laptop_folder):
            for name, content in folder_bytes(folder).items():
                for secret in SECRETS:
                    self.assertNotIn(secret, content, f"{secret!r} in {name}")

        # A damaged file is reported and changes nothing.
        self.desk_engine.stop()
        self.laptop_engine.stop()
        kept = self.laptop.store()
        damaged_file = laptop_folder / f"{desk_device}.sync"
        damaged = bytearray(damaged_file.read_bytes())
        damaged[len(damaged) // 2] ^= 0x40
        damaged_file.write_bytes(bytes(damaged))
        desk_name = self.desk.status()["name"]
        sentence = f"A file from {desk_name} in the sync folder couldn't be read; its changes are not applied."
        self.assertEqual(wait_until(lambda: self.laptop.status()["problem"], timeout=DELIVERY), sentence)
        self.assertEqual(entries_by_notes(self.laptop.store()), entries_by_notes(kept))

        # Stopping leaves the folder as it is.
        before = folder_bytes(laptop_folder)
        self.assertEqual(self.laptop.sync("off").returncode, 0)
        self.assertIsNone(self.laptop.status()["folder"])
        self.assertEqual(folder_bytes(laptop_folder), before)


if __name__ == "__main__":
    unittest.main()
