// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { Invoice } from '../../store-types';
import { invoiceTexts, type InvoiceLanguage } from '../invoice-language';
import { chooseVatTreatment, eInvoiceMissing, facturXFile, sendsEInvoice, typeExemptionText, vatNote, xRechnungFile } from './invoice-page';
import { billedStore, parseXml, RAM, text } from './test-invoices';

const invoiceOf = (store: ReturnType<typeof billedStore>): Invoice => store.invoices[0];

describe('the invoice page for an e-invoicing client', () => {
  it('follows the client’s switch', () => {
    const store = billedStore();
    expect(sendsEInvoice(store, invoiceOf(store))).toBe(true);
    store.clients[0].eInvoicing = false;
    expect(sendsEInvoice(store, invoiceOf(store))).toBe(false);
  });

  it('stores the standard rate and a blank exemption text as nothing', () => {
    const invoice = invoiceOf(billedStore());
    chooseVatTreatment(invoice, 'E');
    typeExemptionText(invoice, 'Kleinunternehmer, § 19 UStG');
    expect(invoice).toMatchObject({ vatTreatment: 'E', vatExemptionText: 'Kleinunternehmer, § 19 UStG' });
    chooseVatTreatment(invoice, 'S');
    typeExemptionText(invoice, '  ');
    expect(invoice).not.toHaveProperty('vatTreatment');
    expect(invoice).not.toHaveProperty('vatExemptionText');
  });

  it.each<[string, (store: ReturnType<typeof billedStore>) => void, string[]]>([
    ['nothing for a complete invoice', () => {}, []],
    ['the client’s country', (store) => delete store.clients[0].country, ["Add the client's country to send an e-invoice."]],
    [
      'the exemption text and a zero rate for an exempt small business',
      (store) => chooseVatTreatment(invoiceOf(store), 'E'),
      ['Set the tax rate to 0% for a VAT-exempt invoice.', 'Add the exemption text to send a VAT-exempt invoice.'],
    ],
  ])('lists %s as missing', (_, change, missing) => {
    const store = billedStore();
    change(store);
    expect(eInvoiceMissing(store, invoiceOf(store), 'DE')).toEqual(missing);
  });
});

describe('the VAT note printed on the invoice', () => {
  it.each<[Partial<Invoice>, InvoiceLanguage, string]>([
    [{}, 'en', ''],
    [{ vatExemptionText: 'Left over' }, 'en', ''],
    [{ vatTreatment: 'AE' }, 'en', 'Reverse charge'],
    [{ vatTreatment: 'AE', vatExemptionText: ' Steuerschuldnerschaft des Leistungsempfängers ' }, 'en', 'Steuerschuldnerschaft des Leistungsempfängers'],
    [{ vatTreatment: 'E', vatExemptionText: 'Kleinunternehmer, § 19 UStG' }, 'en', 'Kleinunternehmer, § 19 UStG'],
    [{ vatTreatment: 'O' }, 'en', 'Not subject to VAT'],
    [{ vatTreatment: 'AE' }, 'fr', 'Autoliquidation'],
    [{ vatTreatment: 'O' }, 'de', 'Nicht steuerbar'],
    [{ vatTreatment: 'AE', vatExemptionText: 'Reverse charge, art. 196' }, 'fr', 'Reverse charge, art. 196'],
    [{ vatTreatment: 'E' }, 'fr', ''],
  ])('for %o in %s is %j', (changes, language, note) => {
    expect(vatNote({ ...invoiceOf(billedStore()), ...changes }, invoiceTexts(language))).toBe(note);
  });
});

describe('the XML inside the PDF', () => {
  it('is the EN 16931 XML for an e-invoicing client, and nothing for another', () => {
    const store = billedStore();
    const xml = parseXml(new TextDecoder().decode(facturXFile(store, invoiceOf(store), 'DE')));
    expect(text(xml.getElementsByTagNameNS(RAM, 'GuidelineSpecifiedDocumentContextParameter')[0], 'ID')).toBe('urn:cen.eu:en16931:2017');
    store.clients[0].eInvoicing = false;
    expect(facturXFile(store, invoiceOf(store), 'DE')).toBeUndefined();
  });

  it('is refused with every sentence about what is missing', () => {
    const store = billedStore({ vatTreatment: 'E' });
    delete store.clients[0].country;
    expect(() => facturXFile(store, invoiceOf(store), 'DE')).toThrow(
      "Add the client's country to send an e-invoice. Set the tax rate to 0% for a VAT-exempt invoice. Add the exemption text to send a VAT-exempt invoice.",
    );
  });

  it('leaves an invoice issued before its client received e-invoices as plain as it was issued', () => {
    const store = billedStore();
    const invoice = invoiceOf(store);
    delete store.clients[0].country;
    invoice.status = 'sent';
    expect(facturXFile(store, invoice, 'DE')).toBeUndefined();
  });
});

describe('the XRechnung export', () => {
  it('writes the invoice with the reference as Leitweg-ID', () => {
    const store = billedStore({ reference: '991-12345-67' });
    const xml = parseXml(new TextDecoder().decode(xRechnungFile(store, invoiceOf(store), 'DE')));
    expect(text(xml, 'BuyerReference')).toBe('991-12345-67');
    expect(xml.getElementsByTagNameNS(RAM, 'GrandTotalAmount')).toHaveLength(1);
  });

  it('is refused with every sentence about what is missing', () => {
    const store = billedStore();
    delete store.clients[0].city;
    expect(() => xRechnungFile(store, invoiceOf(store), 'DE')).toThrow(
      "Add the client's Leitweg-ID as the invoice's reference to send an XRechnung. Add the client's city to send an XRechnung.",
    );
  });
});
