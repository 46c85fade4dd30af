"""Updates from a signed release feed, against a local HTTPS server with its own certificate
authority; releases are signed with minisign."""

import base64
import http.server
import json
import os
import shutil
import socket
import ssl
import stat
import subprocess
import threading
import time

from harness import BINARY, ProgramTestCase, WebDriverSession, wait_until

VERSION = "99.0.0"
SIGNED_AS = f"version:{VERSION} file:ombravel-{VERSION}-linux-x86_64"


def run(*command, cwd):
    subprocess.run(command, cwd=cwd, check=True, capture_output=True)


class ReleaseServer:
    """Serves /manifest.json and /release from a folder over HTTPS; `silent` paths never answer.
    `asked` holds the paths requested so far."""

    def __init__(self, folder):
        self.folder = folder
        self.silent = set()
        self.asked = set()
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
            "-keyout", "ca.key", "-out", "ca.pem", cwd=folder)
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
            "-out", "server.csr", cwd=folder)
        (folder / "san.ext").write_text("subjectAltName=IP:127.0.0.1\n")
        run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "san.ext", "-out", "server.pem", cwd=folder)
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.asked.add(self.path)
                if self.path in server.silent:
                    time.sleep(30)
                    return
                path = server.folder / self.path.lstrip("/")
                if not path.is_file():
                    self.send_error(404)
                    return
                body = path.read_bytes()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(folder / "server.pem", folder / "server.key")
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.address = f"https://127.0.0.1:{self.httpd.server_address[1]}"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class SilentListener:
    """Accepts connections on 127.0.0.1 and never sends or reads a byte; `connected` counts them."""

    def __init__(self):
        self.socket = socket.create_server(("127.0.0.1", 0))
        self.port = self.socket.getsockname()[1]
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        try:
            while True:
                self.held.append(self.socket.accept()[0])
        except OSError:
            pass  # closed

    @property
    def connected(self):
        return len(self.held)

    def stop(self):
        self.socket.close()
        for connection in self.held:
            connection.close()


class UpdatesTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.site = self.root / "site"
        self.site.mkdir()
        self.server = ReleaseServer(self.site)
        self.addCleanup(self.server.stop)
        # The program runs from a copy the user may write, as a downloaded program would.
        self.program = self.root / "bin" / "ombravel"
        self.program.parent.mkdir()
        shutil.copy2(BINARY, self.program)
        self.original = self.program.read_bytes()
        self.keys = self.root / "keys"
        self.keys.mkdir()
        run("minisign", "-G", "-W", "-p", "release.pub", "-s", "release.key", cwd=self.keys)
        run("minisign", "-G", "-W", "-p", "other.pub", "-s", "other.key", cwd=self.keys)
        # The new "release", a program as the real one is, proves it ran by leaving a mark.
        self.marker = self.root / "relaunched"
        source = ("#include <stdio.h>\nint main(int argc, char** argv) { FILE* mark = fopen(\"%s\", \"w\");"
                  " for (int i = 1; i < argc; ++i) fprintf(mark, \"%%s\\n\", argv[i]); return fclose(mark); }\n"
                  % self.marker)
        subprocess.run(["cc", "-x", "c", "-", "-o", str(self.root / "release")], input=source.encode(), check=True)
        self.release = (self.root / "release").read_bytes()
        self.env.update(OMBRAVEL_UPDATE_FEED=f"{self.server.address}/manifest.json",
                        OMBRAVEL_UPDATE_KEY=base64.b64encode((self.keys / "release.pub").read_bytes()).decode(),
                        OMBRAVEL_UPDATE_CA=str(self.site / "ca.pem"))
        # The main window's own check at start would queue ahead of the checks these tests make.
        self.data_dir.mkdir(parents=True)
        (self.data_dir / "store.json").write_text(json.dumps({"version": 1, "settings": {"autoUpdate": False}}))

    def publish(self, body, signed_by="release", manifest=None, signed_as=SIGNED_AS):
        (self.site / "release").write_bytes(body)
        run("minisign", "-S", "-s", f"{self.keys / signed_by}.key", "-m", str(self.site / "release"),
            "-x", str(self.site / "release.minisig"), "-t", signed_as, cwd=self.site)
        signature = base64.b64encode((self.site / "release.minisig").read_bytes()).decode()
        text = manifest if manifest is not None else json.dumps({
            "version": VERSION, "notes": "Everything is better.",
            "platforms": {"linux-x86_64": {"url": f"{self.server.address}/release", "signature": signature}}})
        (self.site / "manifest.json").write_text(text)

    def session(self):
        driver = WebDriverSession(self, self.program)
        driver.settled_store(self.data_dir)
        return driver

    def test_a_signed_release_replaces_the_program_and_starts(self):
        self.publish(self.release)
        driver = self.session()
        self.assertEqual(driver.run_async("return await call('update_check');"),
                         {"version": VERSION, "notes": "Everything is better.", "installable": True})
        self.assertIsNone(driver.run_async("return await call('update_install');"))
        self.assertEqual(self.program.read_bytes(), self.release)
        self.assertTrue(os.stat(self.program).st_mode & stat.S_IXUSR)
        driver.run_async("call('relaunch'); return null;")
        self.assertTrue(wait_until(self.marker.exists, timeout=10), "the new program did not start")
        self.assertEqual(self.marker.read_text().strip(), "--automation")

    def test_a_bad_release_leaves_the_program_as_it_was(self):
        cases = [
            ("signed by another key", lambda: self.publish(self.release, signed_by="other"), "install",
             "the update was signed with another key"),
            ("changed after signing", lambda: (self.publish(self.release),
                                              (self.site / "release").write_bytes(self.release + b"\nrm -rf ~\n")),
             "install", "the update does not match its signature"),
            ("truncated download", lambda: (self.publish(self.release),
                                           (self.site / "release").write_bytes(self.release[:10])),
             "install", "the update does not match its signature"),
            ("an older release announced as this one",
             lambda: self.publish(self.release, signed_as="version:0.1.0 file:ombravel-0.1.0-linux-x86_64"), "install",
             f"the update's signature does not name version {VERSION}"),
            ("a signed empty file", lambda: self.publish(b""), "install", "the update is an empty file"),
            ("manifest that is not JSON", lambda: self.publish(self.release, manifest="<html>oops</html>"), "check",
             "the update server's answer is not a release manifest"),
        ]
        driver = self.session()
        for name, prepare, failing_step, reason in cases:
            with self.subTest(name):
                prepare()
                checked = driver.run_async("return await call('update_check');")
                if failing_step == "check":
                    self.assertEqual(checked, {"code": "failed", "thrown": reason})
                else:
                    self.assertEqual(checked["version"], VERSION)
                    self.assertEqual(driver.run_async("return await call('update_install');"), {"code": "failed", "thrown": reason})
                self.assertEqual(self.program.read_bytes(), self.original)

    def test_a_server_that_never_answers_fails_within_its_time_limit(self):
        self.publish(self.release)
        self.server.silent.add("/manifest.json")
        driver = self.session()
        started = time.monotonic()
        answer = driver.run_async("return await call('update_check');")
        self.assertIn("thrown", answer)
        self.assertIn("Operation timed out", answer["thrown"])
        self.assertLess(time.monotonic() - started, 25)
        self.assertEqual(self.program.read_bytes(), self.original)

    def assert_quitting_ends_in_time(self, feed, before, stalled, transfer_started):
        """Quits while the `stalled` command waits for a server that never answers."""
        self.env.update(OMBRAVEL_UPDATE_FEED=feed)
        driver = self.session()
        for command in before:
            driver.run_async(f"return await call('{command}');")
        driver.run_async(f"call('{stalled}'); return null;")
        self.assertTrue(wait_until(transfer_started, timeout=10), "the transfer never started")
        started = time.monotonic()
        driver.run_async("call('quit'); return null;")
        # Quitting waits 3 seconds at most for the windows, and nothing after them.
        self.assertTrue(wait_until(lambda: not self._programs_of_this_test(), timeout=10, interval=0.05),
                        "the program did not end")
        self.assertLess(time.monotonic() - started, 3.5)
        self.assertEqual(self.program.read_bytes(), self.original)

    def test_quitting_ends_a_check_connected_to_a_server_that_never_answers(self):
        listener = SilentListener()
        self.addCleanup(listener.stop)
        self.assert_quitting_ends_in_time(f"https://127.0.0.1:{listener.port}/manifest.json", [], "update_check",
                                          lambda: listener.connected > 0)

    def test_quitting_ends_a_download_the_server_never_sends(self):
        self.publish(self.release)
        self.server.silent.add("/release")
        self.assert_quitting_ends_in_time(f"{self.server.address}/manifest.json", ["update_check"], "update_install",
                                          lambda: "/release" in self.server.asked)

    def test_a_build_without_a_feed_leaves_updates_to_the_package_manager(self):
        # The tests' build has no feed of its own; only the environment gives it one.
        del self.env["OMBRAVEL_UPDATE_FEED"]
        driver = self.session()
        self.assertEqual(driver.run_async("return await call('update_source');"), "system")

    def test_a_program_the_user_cannot_replace_is_updated_by_the_package_manager(self):
        self.publish(self.release)
        folder = str(self.program.parent)
        if os.geteuid() == 0:
            # Root may write any file; a read-only mount is what stops it.
            run("mount", "--bind", folder, folder, cwd=self.root)
            self.addCleanup(run, "umount", "--lazy", folder, cwd=self.root)  # the program may still be running from it
            run("mount", "-o", "remount,bind,ro,exec", folder, cwd=self.root)
        else:
            os.chmod(folder, 0o555)
            self.addCleanup(os.chmod, folder, 0o755)
        driver = self.session()
        self.assertFalse(driver.run_async("return await call('update_check');")["installable"])
        self.assertEqual(driver.run_async("return await call('update_install');"),
                         {"code": "failed", "thrown": "Ombravel was installed by the system's package manager. Update it there."})
