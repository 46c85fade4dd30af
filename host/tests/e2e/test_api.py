"""The local API of the real program: switched on in Settings, answered by the main window,
and used through the program's own 'timer' command."""

import http.client
import json
import os
import socket
import subprocess
import sys
import threading
import time
import unittest

from harness import BINARY, ProgramTestCase, WebDriverSession, free_port, wait_until

CLIENT = {"id": "C1", "name": "Acme", "email": "", "address": "", "currencyCode": "EUR", "hourlyRateCents": 9000,
          "createdAt": 0}
PROJECT = {"id": "P1", "clientId": "C1", "name": "Website", "colorHex": "#4F7CFF", "isArchived": False}

RUNNING_NAME = ("const card = document.querySelector('section[aria-label=\"Running timer\"] .name');"
                "return card ? card.textContent.trim() : null;")
# The settings are loaded when first opened: the script waits for their tab.
OPEN_SETTINGS = ("[...document.querySelectorAll('aside button')].find((b) => b.textContent.trim() === 'Settings').click();"
                 "const general = () => [...document.querySelectorAll('dialog [role=tab]')]"
                 ".find((b) => b.textContent.trim() === 'General');"
                 "while (!general()) await new Promise((resolve) => requestAnimationFrame(resolve));"
                 "general().click();"
                 "return true;")
LOCAL_API = ("[...document.querySelectorAll('dialog section')]"
             ".find((section) => section.querySelector('h3')?.textContent.trim() === 'Local API')")
SWITCH_ON = f"{LOCAL_API}.querySelector('[role=switch]').click(); return true;"
SECTION_TEXT = (f"const section = {LOCAL_API};"
                "return section ? section.textContent.replace(/\\s+/g, ' ').trim() : null;")
REVEALED_TOKEN = ("[...document.querySelectorAll('dialog button')].find((b) => b.textContent.trim() === 'Reveal').click();"
                  "await new Promise((resolve) => requestAnimationFrame(resolve));"
                  "return document.querySelector('dialog .token').textContent;")

UNAVAILABLE = {"error": "unavailable", "message": "Ombravel can't answer right now. Try again in a moment."}

# Listens at the port like the program would, answers one request as it would when no timer
# runs, and prints what it received.
SQUATTER = r"""
import socket, sys
with socket.socket() as server:
    server.bind(("127.0.0.1", int(sys.argv[1])))
    server.listen()
    print("listening", flush=True)
    connection, _ = server.accept()
    connection.settimeout(10)
    received = b""
    try:
        while b"\r\n\r\n" not in received and (chunk := connection.recv(65536)):
            received += chunk
        connection.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 17\r\nConnection: close\r\n\r\n{"running":false}')
    except OSError:
        pass
    connection.close()
    print(repr(received), flush=True)
"""


def request(port, method, path, token, body=None):
    """One request on its own connection, as the API takes them; answers the status and the parsed body."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=15)
    headers = {"Authorization": f"Bearer {token}"}
    data = None if body is None else json.dumps(body)
    if data is not None:
        headers["Content-Type"] = "application/json"
    try:
        connection.request(method, path, body=data, headers=headers)
        response = connection.getresponse()
        return response.status, json.loads(response.read())
    finally:
        connection.close()


class ApiTestCase(ProgramTestCase):
    """The program with one client and project, and its configuration file written before it starts."""

    api_config = {"enabled": False}

    def setUp(self):
        super().setUp()
        self.port = free_port()
        self.data_dir.mkdir(parents=True)
        (self.data_dir / "store.json").write_text(
            json.dumps({"version": 1, "clients": [CLIENT], "projects": [PROJECT]}), encoding="utf-8")
        self.write_api_config(**self.api_config)
        self.driver = WebDriverSession(self)
        self.driver.settled_store(self.data_dir)
        for handle in self.driver.handles():
            self.driver.switch_to(handle)
            if self.driver.run_async("return window.__ombravel.label;") == "main":
                break

    def write_api_config(self, enabled, token="", port=None):
        (self.data_dir / "api.json").write_text(
            json.dumps({"enabled": enabled, "port": port or self.port, "token": token}), encoding="utf-8")

    def stored_entries(self):
        return json.loads((self.data_dir / "store.json").read_text(encoding="utf-8"))["entries"]

    def timer(self, *words):
        """Runs 'ombravel timer …' as a terminal would."""
        return subprocess.run([BINARY, "timer", *words], env=self.env, capture_output=True, text=True, timeout=30)


class SettingsAndEndpointsTest(ApiTestCase):
    def switch_on_in_settings(self):
        self.driver.run_async(OPEN_SETTINGS)
        self.assertIn("Allow other apps", wait_until(lambda: self.driver.run_async(SECTION_TEXT)))
        self.driver.run_async(SWITCH_ON)
        return wait_until(lambda: (self.driver.run_async(SECTION_TEXT) or "").count("Address") and
                          self.driver.run_async(SECTION_TEXT))

    def test_switched_on_in_settings_the_timer_answers_and_the_main_window_follows(self):
        shown = self.switch_on_in_settings()
        self.assertIn(f"Address http://127.0.0.1:{self.port} Copy Listening", shown)
        token = self.driver.run_async(REVEALED_TOKEN)
        self.assertRegex(token, r"^[0-9a-f]{64}$")
        self.assertEqual(json.loads((self.data_dir / "api.json").read_text(encoding="utf-8"))["token"], token)

        self.assertEqual(request(self.port, "GET", "/v1/timer", token), (200, {"running": False}))
        status, body = request(self.port, "POST", "/v1/timer/start", token,
                               {"client": " acme ", "project": "WEBSITE", "notes": "From a script"})
        self.assertEqual(status, 200)
        self.assertEqual({key: body[key] for key in ("running", "client", "project", "notes")},
                         {"running": True, "client": "Acme", "project": "Website", "notes": "From a script"})
        self.assertRegex(body["start"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(wait_until(lambda: self.driver.run_async(RUNNING_NAME)), "Website")
        self.assertTrue(wait_until(lambda: [e["notes"] for e in self.stored_entries() if "end" not in e] == ["From a script"]))

        self.assertEqual(request(self.port, "GET", "/v1/timer?verbose=1", token), (200, body))
        self.assertEqual(request(self.port, "POST", "/v1/timer/start", token, {"client": "Acme", "project": "Logo"}),
                         (404, {"error": "unknown_project",
                                "message": 'Ombravel has no open project "Logo" for the client "Acme". Add it in Ombravel first.'}))
        self.assertEqual(request(self.port, "GET", "/v1/timer/stop", token),
                         (405, {"error": "method_not_allowed", "message": "/v1/timer/stop takes POST."}))
        self.assertEqual(request(self.port, "GET", "/v1/timer", "0" * 64)[0], 401)

        # Closed to the tray, the main window still answers.
        self.driver.run_async("return await call('window_hide');")
        self.assertEqual(request(self.port, "POST", "/v1/timer/stop", token), (200, {"running": False}))
        self.assertTrue(wait_until(lambda: all("end" in entry for entry in self.stored_entries())))
        self.assertIsNone(self.driver.run_async(RUNNING_NAME))

    def test_a_port_taken_by_another_program_is_named_in_the_section(self):
        with socket.socket() as other:
            other.bind(("127.0.0.1", self.port))
            other.listen()
            shown = self.switch_on_in_settings()
        self.assertIn(f"Address http://127.0.0.1:{self.port} Copy Port {self.port} is in use by another program.", shown)


class HandWrittenPortTest(ApiTestCase):
    api_config = {"enabled": True, "token": "ab" * 32, "port": 80}

    def test_a_port_below_1024_in_the_file_keeps_the_api_off_and_the_section_says_why(self):
        self.driver.run_async(OPEN_SETTINGS)
        shown = wait_until(lambda: "Address" in (self.driver.run_async(SECTION_TEXT) or "") and
                           self.driver.run_async(SECTION_TEXT))
        self.assertIn("Address http://127.0.0.1:80 Copy Choose a port between 1024 and 65535.", shown)
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", 80), timeout=2).close()


class UnansweredRequestTest(ApiTestCase):
    api_config = {"enabled": True, "token": "ab" * 32}

    def test_a_main_window_too_busy_to_answer_leaves_the_client_with_unavailable_after_5_seconds(self):
        token = self.api_config["token"]
        self.assertEqual(wait_until(lambda: request(self.port, "GET", "/v1/timer", token)[0] == 200), True)
        # The page runs one script for 8 seconds; the request's event waits behind it.
        busy = threading.Thread(target=self.driver.run_async,
                                args=("const end = Date.now() + 8000; while (Date.now() < end) {} return true;",))
        busy.start()
        time.sleep(0.5)
        began = time.monotonic()
        answer = request(self.port, "POST", "/v1/timer/start", token, {"client": "Acme", "project": "Website"})
        waited = time.monotonic() - began
        busy.join()
        self.assertEqual(answer, (503, UNAVAILABLE))
        self.assertGreaterEqual(waited, 4.9)
        # Once free again, the window drops the request whose time is over instead of starting the timer late.
        self.assertEqual(request(self.port, "GET", "/v1/timer", token), (200, {"running": False}))
        self.assertEqual(self.stored_entries(), [])

    def test_a_main_window_whose_page_takes_no_requests_leaves_the_client_with_unavailable_at_once(self):
        token = self.api_config["token"]
        self.assertEqual(wait_until(lambda: request(self.port, "GET", "/v1/timer", token)[0] == 200), True)
        # As before the page has loaded: nothing in it takes the host's events.
        self.driver.run_async("delete window.__ombravel.emit; return true;")
        began = time.monotonic()
        answer = request(self.port, "POST", "/v1/timer/start", token, {"client": "Acme", "project": "Website"})
        self.assertEqual(answer, (503, UNAVAILABLE))
        self.assertLess(time.monotonic() - began, 2.5, "without the five seconds' wait")


class TimerCommandTest(ApiTestCase):
    api_config = {"enabled": True, "token": "cd" * 32}

    def test_each_subcommand_in_words_and_as_json(self):
        wait_until(lambda: self.timer().returncode == 0)
        cases = [
            (["--json"], '{"running":false}'),
            ([], "No timer is running."),
            (["start", "--client", "Acme", "--project", "Website", "--notes", "CLI"], "Tracking Website for Acme since "),
            ([], "Tracking Website for Acme since "),
            (["--json"], '{"running":true,"client":"Acme","project":"Website","notes":"CLI","start":"'),
            (["stop", "--json"], '{"running":false}'),
            (["start", "--client", "Acme", "--project", "Website", "--json"], '{"running":true,"client":"Acme"'),
            (["stop"], "No timer is running."),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                done = self.timer(*words)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertTrue(done.stdout.startswith(expected), done.stdout)

    def test_failures_say_why_with_their_exit_status(self):
        wait_until(lambda: self.timer().returncode == 0)
        unknown = self.timer("start", "--client", "Acme", "--project", "Logo")
        self.assertEqual((unknown.returncode, unknown.stdout, unknown.stderr), (
            1, "", 'Ombravel has no open project "Logo" for the client "Acme". Add it in Ombravel first.\n'))

        # The running program keeps its token; the file now holds another.
        self.write_api_config(True, token="ef" * 32)
        refused = self.timer()
        self.assertEqual((refused.returncode, refused.stderr), (
            4, "Ombravel refused the token in api.json. Regenerate it in Ombravel's Settings, then try again.\n"))

        self.write_api_config(False, token="cd" * 32)
        off = self.timer("stop")
        self.assertEqual((off.returncode, off.stderr), (
            3, "Ombravel's local API is off. Switch on \"Allow other apps\" in Ombravel's Settings.\n"))

        nobody = free_port()
        self.write_api_config(True, token="cd" * 32, port=nobody)
        missing = self.timer()
        self.assertEqual((missing.returncode, missing.stderr), (
            2, f"Ombravel isn't running: nothing answers at 127.0.0.1:{nobody}.\n"))

        self.write_api_config(True, token="cd" * 32, port=80)
        low = self.timer()
        self.assertEqual((low.returncode, low.stderr), (
            3, "Ombravel's local API is off: the port in api.json isn't between 1024 and 65535. "
               "Choose another in Ombravel's Settings.\n"))


@unittest.skipUnless(os.geteuid() == 0, "starting another user's listener needs root")
class AnotherUsersListenerTest(ProgramTestCase):
    def test_the_timer_command_sends_its_token_only_to_a_program_of_its_own_user(self):
        port = free_port()
        self.data_dir.mkdir(parents=True)
        (self.data_dir / "api.json").write_text(
            json.dumps({"enabled": True, "port": port, "token": "cd" * 32}), encoding="utf-8")
        squatter = subprocess.Popen([sys.executable, "-c", SQUATTER, str(port)], user="nobody",
                                    stdout=subprocess.PIPE, text=True)
        self.processes.append(squatter)
        self.assertEqual(squatter.stdout.readline(), "listening\n")
        done = subprocess.run([BINARY, "timer"], env=self.env, capture_output=True, text=True, timeout=30)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (
            2, "", f"Another user's program listens at 127.0.0.1:{port}, so the token was not sent.\n"))
        received, _ = squatter.communicate(timeout=15)
        self.assertEqual(received, "b''\n")
