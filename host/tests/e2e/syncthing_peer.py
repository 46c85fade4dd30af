"""A Syncthing instance on loopback only: no discovery, relays or NAT; peers are introduced by address."""

import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from harness import free_port

FOLDER_ID = "ombravel-library"

OPTIONS = {
    "globalAnnounceEnabled": "false",
    "localAnnounceEnabled": "false",
    "relaysEnabled": "false",
    "natEnabled": "false",
    "startBrowser": "false",
    "urAccepted": "-1",
    "autoUpgradeIntervalH": "0",
    "crashReportingEnabled": "false",
    # A peer that comes back is found at once rather than at the next minute's try.
    "reconnectionIntervalS": "1",
}


class SyncthingPeer:
    def __init__(self, test, home: Path, folder: Path):
        self.test = test
        self.home = home
        self.folder = folder
        self.port = free_port()
        self.gui_port = free_port()
        self.process = None
        folder.mkdir(parents=True)
        (folder / ".stfolder").mkdir()
        generated = subprocess.run(["syncthing", "generate", f"--home={home}", "--no-default-folder"],
                                   capture_output=True, text=True, check=True, timeout=60)
        self.device_id = next(line.split("Device ID:")[1].strip()
                              for line in (generated.stdout + generated.stderr).splitlines() if "Device ID:" in line)

    def introduce(self, other: "SyncthingPeer"):
        """Writes the configuration: this computer's address, the other's, and the folder they share."""
        config_file = self.home / "config.xml"
        tree = ElementTree.parse(config_file)
        root = tree.getroot()
        options = root.find("options")
        for name, value in OPTIONS.items():
            element = options.find(name)
            if element is None:
                element = ElementTree.SubElement(options, name)
            element.text = value
        for element in options.findall("listenAddress"):
            options.remove(element)
        ElementTree.SubElement(options, "listenAddress").text = f"tcp://127.0.0.1:{self.port}"
        root.find("gui").find("address").text = f"127.0.0.1:{self.gui_port}"
        device = ElementTree.SubElement(root, "device", id=other.device_id, name="other", compression="metadata",
                                        introducer="false")
        ElementTree.SubElement(device, "address").text = f"tcp://127.0.0.1:{other.port}"
        folder = ElementTree.SubElement(root, "folder", id=FOLDER_ID, label="Ombravel", path=str(self.folder),
                                        type="sendreceive", rescanIntervalS="10", fsWatcherEnabled="true",
                                        fsWatcherDelayS="1")
        for device_id in (self.device_id, other.device_id):
            ElementTree.SubElement(folder, "device", id=device_id)
        tree.write(config_file)

    def start(self):
        log = open(self.home / "syncthing.log", "ab")
        self.process = subprocess.Popen(
            ["syncthing", "serve", f"--home={self.home}", "--no-browser", "--no-restart", "--no-upgrade"],
            stdout=log, stderr=subprocess.STDOUT, env={**self.test.env, "STNOUPGRADE": "1"})
        log.close()
        self.test.processes.append(self.process)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
