"""Runs scripts in a page of the program through WebKit's remote inspector, for benchmarks that
must act as a person would in a window no input device can reach (a hidden one). Unlike the
end-to-end tests' WebDriver, which starts the program in automation mode, this leaves the
program started as a user starts it.

Start the program with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:<port> in its environment; the
inspector then lists the program's pages on that port and speaks its protocol over a
WebSocket. This client speaks just enough of WebSocket for that: text frames without
compression, masked as a client must.
"""

import base64
import json
import os
import re
import socket
import struct
import time
import urllib.request


def page_socket_path(port, url, timeout=60.0):
    """The inspector's socket path of the page showing `url`, once the inspector lists it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            listing = urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=5).read().decode()
            for shown, path in re.findall(r'class="targeturl">([^<]*)</div>.*?\+ \'(/socket/[^\']+)\'', listing):
                if shown == url:
                    return path
        except OSError:
            pass
        time.sleep(0.5)
    raise SystemExit(f"the inspector on port {port} did not list {url} within {timeout:g} s")


class PageInspector:
    """One connection to one page: `evaluate` runs an expression there and answers its value."""

    def __init__(self, port, path):
        self.connection = socket.create_connection(("127.0.0.1", port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.connection.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                                 f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        self.pending = b""
        while b"\r\n\r\n" not in self.pending:
            self._receive_more()
        head, _, self.pending = self.pending.partition(b"\r\n\r\n")
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise SystemExit(f"the inspector refused the connection: {head.decode(errors='replace')}")
        # The page is reached through the target the inspector announces first.
        self.target = json.loads(self._receive())["params"]["targetInfo"]["targetId"]
        self.last_id = 0

    def evaluate(self, expression):
        self.last_id += 1
        message = json.dumps({"id": self.last_id, "method": "Runtime.evaluate",
                              "params": {"expression": expression, "returnByValue": True}})
        self._send(json.dumps({"id": self.last_id, "method": "Target.sendMessageToTarget",
                               "params": {"targetId": self.target, "message": message}}))
        while True:
            outer = json.loads(self._receive())
            if outer.get("method") != "Target.dispatchMessageFromTarget":
                continue
            answer = json.loads(outer["params"]["message"])
            if answer.get("id") != self.last_id:
                continue
            result = answer.get("result", {})
            if "error" in answer or result.get("wasThrown"):
                raise RuntimeError(f"the page could not run the script: {answer}")
            return result["result"].get("value")

    def close(self):
        self.connection.close()

    def _receive_more(self):
        chunk = self.connection.recv(1 << 20)
        if not chunk:
            raise ConnectionError("the inspector closed the connection")
        self.pending += chunk

    def _take(self, count):
        while len(self.pending) < count:
            self._receive_more()
        taken, self.pending = self.pending[:count], self.pending[count:]
        return taken

    def _receive(self):
        """One whole text message, its fragments joined."""
        data = b""
        while True:
            first, second = self._take(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._take(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._take(8))[0]
            mask = self._take(4) if second & 0x80 else None
            payload = self._take(length)
            if mask:
                payload = bytes(byte ^ mask[index % 4] for index, byte in enumerate(payload))
            if first & 0x0F == 0x8:
                raise ConnectionError("the inspector closed the connection")
            data += payload
            if first & 0x80:
                return data.decode()

    def _send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        if len(payload) < 126:
            head = struct.pack(">BB", 0x81, 0x80 | len(payload))
        elif len(payload) < 1 << 16:
            head = struct.pack(">BBH", 0x81, 0x80 | 126, len(payload))
        else:
            head = struct.pack(">BBQ", 0x81, 0x80 | 127, len(payload))
        masked = bytes(byte ^ mask[index % 4] for index, byte in enumerate(payload))
        self.connection.sendall(head + mask + masked)
