// The fixed texts of a printed invoice and of the e-mail that sends it, in each language a
// client can receive invoices in, and the locale that language writes dates and amounts in.
// Texts with {placeholders} are completed by `fill`. Labels the invoice prints in capitals
// are written here in capitals, as printed.

export const INVOICE_LANGUAGES = [
  { code: 'en', name: 'English' },
  { code: 'de', name: 'German' },
  { code: 'fr', name: 'French' },
  { code: 'es', name: 'Spanish' },
  { code: 'it', name: 'Italian' },
  { code: 'nl', name: 'Dutch' },
  { code: 'pt', name: 'Portuguese' },
] as const;

export type InvoiceLanguage = (typeof INVOICE_LANGUAGES)[number]['code'];

export const INVOICE_LANGUAGE_CODES: readonly InvoiceLanguage[] = INVOICE_LANGUAGES.map((language) => language.code);

export interface InvoiceTexts {
  /** The title of a template without one, and of the file. */
  untitled: string;
  /** {date} */
  issued: string;
  /** {date} */
  due: string;
  /** {reference} */
  reference: string;
  /** The business's tax number, and a client's that is not a VAT identifier: {id}. */
  taxId: string;
  /** {id} */
  vatId: string;
  billTo: string;
  period: string;
  description: string;
  hours: string;
  rate: string;
  quantity: string;
  unitPrice: string;
  amount: string;
  subtotal: string;
  discount: string;
  /** The tax line's name on invoices that are not in English. */
  tax: string;
  total: string;
  /** The label over the note that says why no VAT is charged. */
  vatNote: string;
  notes: string;
  payment: string;
  terms: string;
  /** The note of a reverse-charge invoice whose exemption text was left empty. */
  reverseCharge: string;
  /** The note of an invoice outside the scope of VAT whose exemption text was left empty. */
  notSubjectToVat: string;
  scanToPay: string;
  /** {page} {pages} */
  page: string;
}

/** The e-mail that sends an invoice: its subject and the lines of its body. */
export interface EmailTexts {
  /** {number} {business} */
  subject: string;
  /** {number}, for a business without a name. */
  subjectUnnamed: string;
  /** {name} */
  greeting: string;
  /** For a client without a name. */
  greetingUnnamed: string;
  /** {number} {total} {due} */
  attached: string;
  /** {period} */
  covers: string;
  paymentDetails: string;
  thanks: string;
}

// French puts a no-break space before a colon or an exclamation mark.
const NBSP = '\u00A0';

const CATALOGUE: Record<InvoiceLanguage, InvoiceTexts> = {
  en: {
    untitled: 'Invoice',
    issued: 'Issued {date}',
    due: 'Due {date}',
    reference: 'Ref: {reference}',
    taxId: 'Tax ID: {id}',
    vatId: 'VAT ID: {id}',
    billTo: 'BILL TO',
    period: 'PERIOD',
    description: 'DESCRIPTION',
    hours: 'HOURS',
    rate: 'RATE',
    quantity: 'QUANTITY',
    unitPrice: 'UNIT PRICE',
    amount: 'AMOUNT',
    subtotal: 'Subtotal',
    discount: 'Discount',
    tax: 'Tax',
    total: 'Total',
    vatNote: 'VAT',
    notes: 'NOTES',
    payment: 'PAYMENT',
    terms: 'TERMS',
    reverseCharge: 'Reverse charge',
    notSubjectToVat: 'Not subject to VAT',
    scanToPay: 'Scan to pay',
    page: 'Page {page} of {pages}',
  },
  de: {
    untitled: 'Rechnung',
    issued: 'Rechnungsdatum: {date}',
    due: 'Fällig am {date}',
    reference: 'Referenz: {reference}',
    taxId: 'Steuernummer: {id}',
    vatId: 'USt-IdNr.: {id}',
    billTo: 'RECHNUNGSEMPFÄNGER',
    period: 'LEISTUNGSZEITRAUM',
    description: 'BESCHREIBUNG',
    hours: 'STUNDEN',
    rate: 'STUNDENSATZ',
    quantity: 'MENGE',
    unitPrice: 'EINZELPREIS',
    amount: 'BETRAG',
    subtotal: 'Zwischensumme',
    discount: 'Rabatt',
    tax: 'USt.',
    total: 'Gesamtbetrag',
    vatNote: 'UMSATZSTEUER',
    notes: 'ANMERKUNGEN',
    payment: 'ZAHLUNG',
    terms: 'BEDINGUNGEN',
    reverseCharge: 'Steuerschuldnerschaft des Leistungsempfängers',
    notSubjectToVat: 'Nicht steuerbar',
    scanToPay: 'Scannen und zahlen',
    page: 'Seite {page} von {pages}',
  },
  fr: {
    untitled: 'Facture',
    issued: `Date d’émission${NBSP}: {date}`,
    due: `Échéance${NBSP}: {date}`,
    reference: `Réf.${NBSP}: {reference}`,
    taxId: `Identifiant fiscal${NBSP}: {id}`,
    vatId: `N° TVA${NBSP}: {id}`,
    billTo: 'FACTURÉ À',
    period: 'PÉRIODE',
    description: 'DÉSIGNATION',
    hours: 'HEURES',
    rate: 'TAUX',
    quantity: 'QUANTITÉ',
    unitPrice: 'PRIX UNITAIRE',
    amount: 'MONTANT',
    subtotal: 'Total HT',
    discount: 'Remise',
    tax: 'TVA',
    total: 'Total TTC',
    vatNote: 'TVA',
    notes: 'REMARQUES',
    payment: 'RÈGLEMENT',
    terms: 'CONDITIONS',
    reverseCharge: 'Autoliquidation',
    notSubjectToVat: 'Non soumis à la TVA',
    scanToPay: 'Scanner pour payer',
    page: 'Page {page} sur {pages}',
  },
  es: {
    untitled: 'Factura',
    issued: 'Fecha de emisión: {date}',
    due: 'Vencimiento: {date}',
    reference: 'Referencia: {reference}',
    taxId: 'NIF: {id}',
    vatId: 'NIF-IVA: {id}',
    billTo: 'FACTURAR A',
    period: 'PERIODO',
    description: 'DESCRIPCIÓN',
    hours: 'HORAS',
    rate: 'TARIFA',
    quantity: 'CANTIDAD',
    unitPrice: 'PRECIO UNITARIO',
    amount: 'IMPORTE',
    subtotal: 'Base imponible',
    discount: 'Descuento',
    tax: 'IVA',
    total: 'Total',
    vatNote: 'IVA',
    notes: 'NOTAS',
    payment: 'PAGO',
    terms: 'CONDICIONES',
    reverseCharge: 'Inversión del sujeto pasivo',
    notSubjectToVat: 'No sujeto a IVA',
    scanToPay: 'Escanear para pagar',
    page: 'Página {page} de {pages}',
  },
  it: {
    untitled: 'Fattura',
    issued: 'Data di emissione: {date}',
    due: 'Scadenza: {date}',
    reference: 'Riferimento: {reference}',
    taxId: 'Codice fiscale: {id}',
    vatId: 'Partita IVA: {id}',
    billTo: 'DESTINATARIO',
    period: 'PERIODO',
    description: 'DESCRIZIONE',
    hours: 'ORE',
    rate: 'TARIFFA',
    quantity: 'QUANTITÀ',
    unitPrice: 'PREZZO UNITARIO',
    amount: 'IMPORTO',
    subtotal: 'Imponibile',
    discount: 'Sconto',
    tax: 'IVA',
    total: 'Totale',
    vatNote: 'IVA',
    notes: 'NOTE',
    payment: 'PAGAMENTO',
    terms: 'CONDIZIONI',
    reverseCharge: 'Inversione contabile',
    notSubjectToVat: 'Operazione fuori campo IVA',
    scanToPay: 'Scansiona per pagare',
    page: 'Pagina {page} di {pages}',
  },
  nl: {
    untitled: 'Factuur',
    issued: 'Factuurdatum: {date}',
    due: 'Vervaldatum: {date}',
    reference: 'Referentie: {reference}',
    taxId: 'Fiscaal nummer: {id}',
    vatId: 'Btw-nummer: {id}',
    billTo: 'FACTUUR AAN',
    period: 'PERIODE',
    description: 'OMSCHRIJVING',
    hours: 'UREN',
    rate: 'TARIEF',
    quantity: 'AANTAL',
    unitPrice: 'EENHEIDSPRIJS',
    amount: 'BEDRAG',
    subtotal: 'Subtotaal',
    discount: 'Korting',
    tax: 'BTW',
    total: 'Totaal',
    vatNote: 'BTW',
    notes: 'OPMERKINGEN',
    payment: 'BETALING',
    terms: 'VOORWAARDEN',
    reverseCharge: 'Btw verlegd',
    notSubjectToVat: 'Niet onderworpen aan btw',
    scanToPay: 'Scannen en betalen',
    page: 'Pagina {page} van {pages}',
  },
  pt: {
    untitled: 'Fatura',
    issued: 'Data de emissão: {date}',
    due: 'Vencimento: {date}',
    reference: 'Referência: {reference}',
    taxId: 'NIF: {id}',
    vatId: 'N.º de IVA: {id}',
    billTo: 'FATURAR A',
    period: 'PERÍODO',
    description: 'DESCRIÇÃO',
    hours: 'HORAS',
    rate: 'PREÇO/HORA',
    quantity: 'QUANTIDADE',
    unitPrice: 'PREÇO UNITÁRIO',
    amount: 'VALOR',
    subtotal: 'Subtotal',
    discount: 'Desconto',
    tax: 'IVA',
    total: 'Total',
    vatNote: 'IVA',
    notes: 'OBSERVAÇÕES',
    payment: 'PAGAMENTO',
    terms: 'CONDIÇÕES',
    reverseCharge: 'Autoliquidação',
    notSubjectToVat: 'Não sujeito a IVA',
    scanToPay: 'Ler para pagar',
    page: 'Página {page} de {pages}',
  },
};

const EMAILS: Record<InvoiceLanguage, EmailTexts> = {
  en: {
    subject: 'Invoice {number} from {business}',
    subjectUnnamed: 'Invoice {number}',
    greeting: 'Hi {name},',
    greetingUnnamed: 'Hi there,',
    attached: 'Please find attached invoice {number} for {total}, due {due}.',
    covers: 'It covers work from {period}.',
    paymentDetails: 'Payment details:',
    thanks: 'Thank you!',
  },
  de: {
    subject: 'Rechnung {number} von {business}',
    subjectUnnamed: 'Rechnung {number}',
    greeting: 'Hallo {name},',
    greetingUnnamed: 'Guten Tag,',
    attached: 'anbei erhalten Sie die Rechnung {number} über {total}, fällig am {due}.',
    covers: 'Leistungszeitraum: {period}.',
    paymentDetails: 'Zahlungsinformationen:',
    thanks: 'Vielen Dank!',
  },
  fr: {
    subject: 'Facture {number} de {business}',
    subjectUnnamed: 'Facture {number}',
    greeting: 'Bonjour {name},',
    greetingUnnamed: 'Bonjour,',
    attached: 'Veuillez trouver ci-joint la facture {number} d’un montant de {total}, payable au plus tard le {due}.',
    covers: `Période${NBSP}: {period}.`,
    paymentDetails: `Coordonnées de paiement${NBSP}:`,
    thanks: `Merci${NBSP}!`,
  },
  es: {
    subject: 'Factura {number} de {business}',
    subjectUnnamed: 'Factura {number}',
    greeting: 'Hola, {name}:',
    greetingUnnamed: 'Hola:',
    attached: 'Le enviamos adjunta la factura {number} por un importe de {total}, con vencimiento el {due}.',
    covers: 'Periodo: {period}.',
    paymentDetails: 'Datos de pago:',
    thanks: '¡Muchas gracias!',
  },
  it: {
    subject: 'Fattura {number} da {business}',
    subjectUnnamed: 'Fattura {number}',
    greeting: 'Buongiorno {name},',
    greetingUnnamed: 'Buongiorno,',
    attached: 'In allegato trova la fattura {number} di {total}, con scadenza il {due}.',
    covers: 'Periodo: {period}.',
    paymentDetails: 'Coordinate di pagamento:',
    thanks: 'Grazie!',
  },
  nl: {
    subject: 'Factuur {number} van {business}',
    subjectUnnamed: 'Factuur {number}',
    greeting: 'Beste {name},',
    greetingUnnamed: 'Goedendag,',
    attached: 'Bijgaand ontvangt u factuur {number} van {total}, te betalen uiterlijk op {due}.',
    covers: 'Periode: {period}.',
    paymentDetails: 'Betaalgegevens:',
    thanks: 'Hartelijk dank!',
  },
  pt: {
    subject: 'Fatura {number} de {business}',
    subjectUnnamed: 'Fatura {number}',
    greeting: 'Olá {name},',
    greetingUnnamed: 'Olá,',
    attached: 'Junto enviamos a fatura {number} no valor de {total}, com vencimento a {due}.',
    covers: 'Período: {period}.',
    paymentDetails: 'Dados de pagamento:',
    thanks: 'Obrigado!',
  },
};

/**
 * Where each language's dates and amounts come from. English has none: its invoices follow
 * the user's own locale, as they always did. Portuguese is the European one, whose terms the
 * texts use.
 */
const LOCALES: Record<InvoiceLanguage, string | undefined> = {
  en: undefined,
  de: 'de-DE',
  fr: 'fr-FR',
  es: 'es-ES',
  it: 'it-IT',
  nl: 'nl-NL',
  pt: 'pt-PT',
};

export function invoiceTexts(language: InvoiceLanguage): InvoiceTexts {
  return CATALOGUE[language];
}

export function emailTexts(language: InvoiceLanguage): EmailTexts {
  return EMAILS[language];
}

/** The locale of the language's invoices; undefined for English, which uses the user's. */
export function languageLocale(language: InvoiceLanguage): string | undefined {
  return LOCALES[language];
}

/** The text with each {name} replaced by its value; what the values hold is not read again. */
export function fill(text: string, values: Record<string, string | number>): string {
  return text.replace(/\{(\w+)\}/g, (placeholder, name: string) => (Object.hasOwn(values, name) ? String(values[name]) : placeholder));
}
