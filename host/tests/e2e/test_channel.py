"""The command channel and events between the real windows and the host."""

import json

from harness import ProgramTestCase, WebDriverSession, wait_until

# Takes the windows' events over from the interface, which then no longer reloads by itself.
RECORD_EVENTS = "window.__events = []; window.__ombravel.emit = (name, payload) => window.__events.push([name, payload]);"


class CommandChannelTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.driver = WebDriverSession(self)
        self.assertEqual(self.driver.url(), "ombravel://app/")
        self.rev, self.first_text = self.driver.settled_store(self.data_dir)
        handles = self.driver.handles()
        self.assertEqual(len(handles), 2)
        self.main, self.panel = handles[0], None
        for handle in handles:
            self.driver.switch_to(handle)
            label = self.driver.run_async(RECORD_EVENTS + "return window.__ombravel.label;")
            if label == "panel":
                self.panel = handle
            else:
                self.main = handle
        self.assertIsNotNone(self.panel)

    def in_window(self, handle, body, *args):
        self.driver.switch_to(handle)
        return self.driver.run_async(body, *args)

    def events(self, handle):
        return self.in_window(handle, "return window.__events;")

    def test_store_saves_with_revisions_and_notifies_both_windows(self):
        self.assertTrue(self.data_dir.is_dir())
        # The interface's own first save went through the same channel.
        self.assertEqual(json.loads((self.data_dir / "store.json").read_text(encoding="utf-8"))["version"], 1)
        self.assertEqual(self.today_backup().read_text(encoding="utf-8"), self.first_text)
        rev = self.rev

        document = json.dumps({"clients": [{"id": "A", "name": "Ærø & Søn"}]}, ensure_ascii=False)
        saved = self.in_window(self.main, "return await call('set_store', {json: input[0], baseRev: input[1]});", document, rev)
        self.assertEqual(saved, rev + 1)
        self.assertEqual((self.data_dir / "store.json").read_text(encoding="utf-8"), document)
        self.assertEqual(self.today_backup().read_text(encoding="utf-8"), self.first_text, "one copy a day")
        self.assertEqual(self.in_window(self.panel, "return await call('load_store');"), {"rev": rev + 1, "json": document})

        stale = self.in_window(self.panel, "return await call('set_store', {json: '{}', baseRev: input[0]});", rev)
        self.assertEqual(stale, {"code": "stale", "thrown": "stale"})
        self.assertEqual((self.data_dir / "store.json").read_text(encoding="utf-8"), document)

        self.assertEqual(self.in_window(self.panel, "return await call('set_store', {json: '[]', baseRev: input[0]});", rev + 1), rev + 2)
        for handle in (self.main, self.panel):
            self.assertEqual(wait_until(lambda: len(self.events(handle)) == 2 and self.events(handle)),
                             [["store-changed", "main"], ["store-changed", "panel"]])

    def test_bad_calls_fail_with_a_text_and_change_nothing(self):
        cases = {
            "call('set_store', {json: '{}', baseRev: 18446744073709551616})": ("argument", "baseRev"),
            f"call('set_store', {{json: '{{', baseRev: {self.rev}}})": ("failed", "Refusing to save unreadable data: "),
            "call('set_store', {json: '{}', baseRev: 0})": ("stale", "stale"),
            "call('file_invoice', {name: 'A', bytes: [37, 80], overwrite: true})": ("argument", "bytes"),
            "call('file_invoice', {name: 'A', bytes: 'JVBERg=', overwrite: true})": ("argument", "bytes"),
            "call('file_invoice', {name: 'A', bytes: '', overwrite: 'yes'})": ("argument", "overwrite"),
            "call('no_such_command')": ("argument", "not found"),
            "call('read_file', {path: '/etc/passwd'})":
                ("failed", "Ombravel opens images, CSV files, backups and its own invoice PDFs only."),
            # The system would take a NUL for the end of the name: "/etc/passwd" or "Invoices/A".
            "call('read_file', {path: '/etc/passwd\\0.txt'})": ("argument", "The file name contains a character that isn't allowed."),
            "call('file_invoice', {name: 'A\\0B', bytes: '', overwrite: true})":
                ("argument", "The file name contains a character that isn't allowed."),
            f"call('write_file', {{path: '{self.root}/export\\0.csv', bytes: ''}})":
                ("argument", "The file name contains a character that isn't allowed."),
            "window.webkit.messageHandlers.ombravel.postMessage('{not json')": ("argument", "malformed"),
            "window.webkit.messageHandlers.ombravel.postMessage(['{\"command\":\"set_store\",\"args\":{}}'])":
                ("argument", "malformed"),
            "window.webkit.messageHandlers.ombravel.postMessage(['{\"command\":\"set_store\",\"args\":{},"
            "\"beside\":\"json\"}', 7])": ("argument", "malformed"),
        }
        for expression, (code, expected) in cases.items():
            with self.subTest(expression):
                answer = self.in_window(self.main, f"return await {expression};")
                self.assertIn(expected, answer["thrown"])
                self.assertEqual(answer["code"], code)
        self.assertEqual((self.data_dir / "store.json").read_text(encoding="utf-8"), self.first_text)
        self.assertFalse((self.data_dir / "Invoices").exists())
        self.assertFalse((self.root / "export").exists())
        self.assertEqual(self.events(self.panel), [])

    def test_the_pages_use_only_their_own_scripts_and_styles(self):
        # What injected markup would bring: none of it takes effect, and the page hears of each refusal.
        mark = "document.body.dataset.injected = 'yes'"
        attempts = {  # the element, and which rule refuses it
            "inline script": (f"Object.assign(document.createElement('script'), {{textContent: \"{mark}\"}})", "script-src"),
            "remote script": ("Object.assign(document.createElement('script'), {src: 'https://scripts.example.com/x.js'})",
                              "script-src"),
            "inline handler": ("(() => { const image = document.createElement('img');"
                               f" image.setAttribute('onerror', \"{mark}\"); image.src = '/missing.png'; return image; }})()",
                               "script-src"),
            "inline style": ("Object.assign(document.createElement('style'), {textContent: 'body { --injected: yes }'})",
                             "style-src"),
        }
        effect = "document.body.dataset.injected ?? (getComputedStyle(document.body).getPropertyValue('--injected') || null)"
        for handle in (self.main, self.panel):
            for name, (element, rule) in attempts.items():
                with self.subTest(window=handle, attempt=name):
                    directive = self.in_window(handle, f"""
                        const refusal = new Promise((resolve) => document.addEventListener(
                            'securitypolicyviolation', (event) => resolve(event.effectiveDirective), {{once: true}}));
                        document.body.append({element});
                        return await refusal;""")
                    self.assertTrue(directive.startswith(rule), directive)
                    self.assertIsNone(self.in_window(handle, f"return {effect};"))

    def test_without_any_tray_the_program_says_so_and_keeps_working(self):
        self.assertIs(self.in_window(self.main, "return await call('tray_shown');"), False)
        self.assertIsNone(self.in_window(self.main, "return await call('get_nudge');"))

    def test_byte_strings_cross_as_base64(self):
        path = self.in_window(self.main, "return await call('file_invoice', {name: 'INV/2025:001', bytes: 'JVBERg==', overwrite: true});")
        self.assertEqual(path, str(self.data_dir / "Invoices" / "INV-2025-001.pdf"))
        self.assertEqual((self.data_dir / "Invoices" / "INV-2025-001.pdf").read_bytes(), b"%PDF")
        self.assertEqual(self.in_window(self.panel, "return await call('read_file', {path: input[0]});", path), "JVBERg==")
        self.assertIsNone(self.in_window(self.main, "return await call('read_logo');"))
        self.assertIsNone(self.in_window(self.main, "return await call('save_logo', {bytes: ''});"))
        self.assertEqual(self.in_window(self.main, "return await call('read_logo');"), "")

    def test_a_large_pdf_is_filed_whole(self):
        self.in_window(self.main, """
            const bytes = new Uint8Array(1536 * 1024).map((_, i) => i % 251);
            let binary = ''; for (let at = 0; at < bytes.length; at += 32768) binary += String.fromCharCode(...bytes.subarray(at, at + 32768));
            await call('file_invoice', {name: 'large', bytes: btoa(binary), overwrite: true});""")
        filed = (self.data_dir / "Invoices" / "large.pdf").read_bytes()
        self.assertEqual(filed, bytes(i % 251 for i in range(1536 * 1024)))

    def test_a_large_store_crosses_unchanged(self):
        # Large texts travel as plain strings both ways, the store beside its request rather
        # than escaped inside it: quotes, escapes and characters beyond the Basic
        # Multilingual Plane must come back as they went.
        text = json.dumps({"version": 1, "notes": ["\"quoted\" \\ back\nslash \u00e9 \U0001F600 " * 4000]}, ensure_ascii=False)
        self.assertGreater(len(text.encode()), 128 * 1024)
        rev = self.in_window(self.main, """
            const request = JSON.stringify({command: 'set_store', args: {baseRev: input[1]}, beside: 'json'});
            return await window.webkit.messageHandlers.ombravel.postMessage([request, input[0]]);""", text, self.rev)
        loaded = self.in_window(self.panel, "const r = await call('load_store'); return [r.rev, r.json, typeof r.json];")
        self.assertEqual(loaded, [rev, text, "string"])
