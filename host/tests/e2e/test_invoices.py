"""An invoice in the real program: its page draws the PDF, and issuing it files the PDF in the data folder."""

import json
import time

from harness import ProgramTestCase, WebDriverSession, wait_until

HOUR = 3_600_000

# Finds the element whose text is exactly the given one among the matches of a selector, or null.
FIND = """
const find = (selector, text) =>
  [...document.querySelectorAll(selector)].find((element) => element.textContent.trim() === text) ?? null;
"""


def document_with_draft(now):
    """Acme with two hours of work yesterday on a draft issued now."""
    start = now - 26 * HOUR
    invoice = {
        "id": "INV", "number": "INV-2026-001", "clientId": "ACME", "issueDate": now, "dueDate": now + 14 * 24 * HOUR,
        "periodStart": start - HOUR, "periodEnd": now, "status": "draft", "wasIssued": False, "roundingMinutes": 6,
        "taxRateBasisPoints": 0, "currencyCode": "USD", "roundsToCurrencyUnit": True, "roundsHalfCentsExactly": True,
        "notes": "Thank you!", "showsEntryDetails": True, "reference": "", "templateID": "", "extraLines": [],
        "discountKind": "none", "discountValue": 0,
    }
    return {
        "version": 1,
        "profile": {"name": "Studio Nord", "nextInvoiceNumber": 2},
        "settings": {"didOnboard": True},
        "clients": [{"id": "ACME", "name": "Acme Co", "email": "billing@acme.test", "address": "", "currencyCode": "USD",
                     "hourlyRateCents": 12000, "createdAt": 0}],
        "projects": [{"id": "WEB", "clientId": "ACME", "name": "Website", "colorHex": "#4F7CFF", "isArchived": False}],
        "entries": [{"id": "E1", "projectId": "WEB", "start": start, "end": start + 2 * HOUR, "notes": "Homepage",
                     "invoiceId": "INV", "billedRateCents": 12000}],
        "invoices": [invoice],
    }


class InvoiceFilingTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.data_dir.mkdir(mode=0o700, parents=True)
        (self.data_dir / "store.json").write_text(json.dumps(document_with_draft(int(time.time() * 1000))), encoding="utf-8")
        self.driver = WebDriverSession(self)
        for handle in self.driver.handles():
            self.driver.switch_to(handle)
            if self.driver.run_async("return window.__ombravel.label;") == "main":
                break
        wait_until(lambda: self.page(FIND + "return find('nav button', 'Invoices') !== null;"), timeout=30)

    def page(self, body):
        return self.driver.run_async(body)

    def test_the_page_draws_the_pdf_and_issuing_files_it(self):
        # The renderer, its worker and the invoice's typefaces stay within what the pages may load.
        self.page("""window.__refused = [];
            document.addEventListener('securitypolicyviolation', (event) =>
                window.__refused.push(`${event.effectiveDirective} ${event.blockedURI}`));
            return true;""")
        self.page(FIND + "find('nav button', 'Invoices').click(); return true;")
        # The preview's pages are drawn by the PDF renderer's worker inside the web view.
        inked = wait_until(lambda: self.page("""
            const canvas = document.querySelector('article canvas');
            if (!canvas) return 0;
            const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
            let dark = 0;
            for (let at = 0; at < data.length; at += 4) if (data[at] < 128 && data[at + 3] > 0) dark++;
            return dark;
        """), timeout=30)
        self.assertGreater(inked, 300)

        self.page(FIND + "find('article button', 'Mark Sent').click(); return true;")
        filed = self.data_dir / "Invoices" / "INV-2026-001.pdf"
        self.assertTrue(wait_until(filed.exists, timeout=30), "no PDF filed")
        self.assertEqual(filed.read_bytes()[:5], b"%PDF-")

        def stored_status():
            return json.loads((self.data_dir / "store.json").read_text(encoding="utf-8"))["invoices"][0]["status"]

        self.assertEqual(wait_until(lambda: stored_status() == "sent" and stored_status()), "sent")
        self.assertEqual(self.page("return document.querySelector('[role=alert]')?.textContent ?? null;"), None)
        self.assertEqual(self.page("return window.__refused;"), [])
