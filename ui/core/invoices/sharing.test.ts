import { describe, expect, it } from 'vitest';
import { sampleDocument } from '../../pdf/sample-document';
import { emailSubject, emailText, exportFileName, mailtoAddress, missingCharactersWarning } from './sharing';

describe('the e-mail of an invoice', () => {
  it('greets the client, states number, total, due date and period, then notes, payment details and the business', () => {
    const document = sampleDocument({
      number: 'INV-2026-004',
      total: '$1,234.50',
      dueDate: 'Mar 25, 2026',
      period: 'Mar 1, 2026 – Mar 31, 2026',
      notes: 'Thanks for the quick feedback.',
      paymentInstructions: 'IBAN DE00 1234',
    });
    document.business.name = 'Studio Nord';
    expect(emailText(document, 'Acme Co').split('\n')).toEqual([
      'Hi Acme Co,',
      '',
      'Please find attached invoice INV-2026-004 for $1,234.50, due Mar 25, 2026.',
      'It covers work from Mar 1, 2026 – Mar 31, 2026.',
      '',
      'Thanks for the quick feedback.',
      '',
      'Payment details:',
      'IBAN DE00 1234',
      '',
      'Thank you!',
      'Studio Nord',
    ]);
  });

  it('greets "there" without a client name and leaves out what the invoice lacks', () => {
    const document = sampleDocument({ number: 'A-1', total: '€5.00', dueDate: 'Mar 2, 2026', period: '', notes: '', paymentInstructions: ' ' });
    document.business.name = '';
    expect(emailText(document, ' ')).toBe('Hi there,\n\nPlease find attached invoice A-1 for €5.00, due Mar 2, 2026.\n\nThank you!');
  });

  it('is written in the invoice’s language, greeting a client without a name too', () => {
    const document = sampleDocument({
      language: 'de',
      number: 'RE-2026-004',
      total: '1.234,50\u00A0€',
      dueDate: '25. März 2026',
      period: '1. März 2026 – 31. März 2026',
      paymentInstructions: 'IBAN DE00 1234',
    });
    expect(emailText(document, 'Acme GmbH').split('\n')).toEqual([
      'Hallo Acme GmbH,',
      '',
      'anbei erhalten Sie die Rechnung RE-2026-004 über 1.234,50\u00A0€, fällig am 25. März 2026.',
      'Leistungszeitraum: 1. März 2026 – 31. März 2026.',
      '',
      'Zahlungsinformationen:',
      'IBAN DE00 1234',
      '',
      'Vielen Dank!',
      'Studio Nord',
    ]);
    const french = { ...document, language: 'fr' as const, total: '1\u202F234,50\u00A0€', dueDate: '25 mars 2026', period: '', paymentInstructions: '' };
    expect(emailText(french, ' ').split('\n').slice(0, 4)).toEqual([
      'Bonjour,',
      '',
      'Veuillez trouver ci-joint la facture RE-2026-004 d’un montant de 1\u202F234,50\u00A0€, payable au plus tard le 25 mars 2026.',
      '',
    ]);
    expect(emailSubject('RE-7', 'Studio Nord', 'de')).toBe('Rechnung RE-7 von Studio Nord');
    expect(emailSubject('RE-7', ' ', 'es')).toBe('Factura RE-7');
  });

  it('names the business in the subject when there is one, and percent-encodes every part of the address', () => {
    expect(emailSubject('INV-7', '  ')).toBe('Invoice INV-7');
    expect(emailSubject('INV-7', 'Studio & Co')).toBe('Invoice INV-7 from Studio & Co');
    expect(mailtoAddress('a+b@acme.test', 'Invoice #7 & more', 'Hi,\nline 2 ? 100%')).toBe(
      'mailto:a%2Bb%40acme.test?subject=Invoice%20%237%20%26%20more&body=Hi%2C%0Aline%202%20%3F%20100%25',
    );
    expect(mailtoAddress('', 'S', 'B')).toBe('mailto:?subject=S&body=B');
  });
});

describe('exported and warned-about names', () => {
  it('proposes the number and the client as a file name that names no folder', () => {
    const cases = [
      ['INV-2026-001', 'Acme Co', 'INV-2026-001 Acme Co.pdf'],
      ['INV-2026-001', '', 'INV-2026-001.pdf'],
      ['A/1', 'Acme: West', 'A-1 Acme- West.pdf'],
    ] as const;
    for (const [number, client, name] of cases) expect(exportFileName(number, client)).toBe(name);
  });

  it('lists up to 24 characters the PDF cannot print, then an ellipsis', () => {
    expect(missingCharactersWarning('')).toBeUndefined();
    expect(missingCharactersWarning('漢字')).toBe(
      "The PDF can't print these characters and shows a box for each: 漢 字. The invoice typefaces cover Latin, Greek and Cyrillic.",
    );
    const many = Array.from({ length: 25 }, (_, index) => String.fromCodePoint(0x4e00 + index)).join('');
    expect(missingCharactersWarning(many)).toContain(`${[...many].slice(0, 24).join(' ')} …. The invoice`);
  });
});
