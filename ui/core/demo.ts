// The sample library of the demonstration mode (the interface in a plain browser with
// `?demo` in its address): three clients, five projects, two weeks of entries ending
// today, a sent and a draft invoice, a running timer, and activity to go with them.

import { addDays } from './calendar';
import { UserError } from './errors';
import type { ActivitySpan } from './host-commands';
import { createInvoice, setInvoiceStatus, type NewInvoiceRequest } from './invoices/lifecycle';
import { backfillBillTo } from './invoices/snapshots';
import { defaultStore, newId } from './document/store';
import type { Client, Project, Store } from './document/store-types';

const MINUTE = 60_000;

interface SampleEntry {
  project: string;
  daysAgo: number;
  hour: number;
  minutes: number;
  notes: string;
}

const sampleEntries: readonly SampleEntry[] = [
  { project: 'Website Redesign', daysAgo: 0, hour: 9, minutes: 95, notes: 'Homepage hero and navigation' },
  { project: 'iOS App', daysAgo: 0, hour: 13, minutes: 120, notes: 'Onboarding flow review' },
  { project: 'Website Redesign', daysAgo: 1, hour: 9, minutes: 180, notes: 'Pricing page layout' },
  { project: 'API Integration', daysAgo: 1, hour: 14, minutes: 75, notes: 'Webhook retries' },
  { project: 'Brand Guidelines', daysAgo: 2, hour: 10, minutes: 110, notes: 'Color palette and type scale' },
  { project: 'TPS Reports', daysAgo: 2, hour: 15, minutes: 45, notes: 'New cover sheets' },
  { project: 'iOS App', daysAgo: 3, hour: 9, minutes: 210, notes: 'Settings screen polish' },
  { project: 'Website Redesign', daysAgo: 4, hour: 11, minutes: 60, notes: 'Client feedback round' },
  { project: 'API Integration', daysAgo: 6, hour: 10, minutes: 150, notes: 'OAuth token refresh' },
  { project: 'Brand Guidelines', daysAgo: 8, hour: 9, minutes: 130, notes: 'Logo lockups' },
  { project: 'iOS App', daysAgo: 9, hour: 13, minutes: 90, notes: 'TestFlight build notes' },
  { project: 'Website Redesign', daysAgo: 10, hour: 10, minutes: 160, notes: 'Blog templates' },
];

/** The application each sample project is worked on in. */
const projectApps: Readonly<Record<string, string>> = {
  'Website Redesign': 'Figma',
  'Brand Guidelines': 'Illustrator',
  'iOS App': 'Xcode',
  'API Integration': 'Code',
  'TPS Reports': 'EXCEL',
};

function sampleClient(name: string, hourlyRateCents: number, email: string, address: string, now: number): Client {
  return { id: newId(), name, email, address, currencyCode: 'USD', hourlyRateCents, createdAt: now };
}

function sampleProject(client: Client, name: string, colorHex: string, extra: Partial<Project> = {}): Project {
  return { id: newId(), clientId: client.id, name, colorHex, isArchived: false, ...extra };
}

/** The local clock time `hour`:00 on the day `daysAgo` days before the day of `now`. */
function localTime(now: number, daysAgo: number, hour: number, minute = 0): number {
  const date = new Date(now);
  date.setDate(date.getDate() - daysAgo);
  date.setHours(hour, minute, 0, 0);
  return date.getTime();
}

/** Makes the invoice; the sample library simply goes without one that cannot be made. */
function tryInvoice(store: Store, request: NewInvoiceRequest) {
  try {
    return createInvoice(store, request);
  } catch (failure) {
    if (failure instanceof UserError) return undefined;
    throw failure;
  }
}

export function demoStore(now: number): Store {
  const store = defaultStore();
  store.settings = { ...store.settings, didOnboard: true, hideGettingStarted: true, weeklyGoalHours: 30 };
  store.profile = {
    ...store.profile,
    name: 'Northwind Studio',
    address: '12 Harbour Lane\nPortland, OR 97209',
    email: 'hello@northwind.example',
    paymentInstructions: 'Bank transfer · IBAN XX00 1234 5678 9000',
  };

  const acme = sampleClient('Acme Co', 12000, 'billing@acme.example', '100 Commerce Drive\nChicago, IL 60601', now);
  const globex = sampleClient('Globex', 15000, 'accounts@globex.example', '400 Market Street\nDenver, CO 80202', now);
  const initech = sampleClient('Initech', 9500, 'ap@initech.example', '77 River Road\nAustin, TX 78701', now);
  store.clients = [acme, globex, initech];
  store.projects = [
    sampleProject(acme, 'Website Redesign', '#7C6CFF', { budgetHours: 40 }),
    sampleProject(acme, 'Brand Guidelines', '#FF6B8B', { budgetHours: 5 }),
    sampleProject(globex, 'iOS App', '#2EC4B6', { rateOverrideCents: 17500, budgetHours: 4 }),
    sampleProject(globex, 'API Integration', '#4AA8FF'),
    sampleProject(initech, 'TPS Reports', '#FFB400'),
  ];
  const projectId = (name: string) => store.projects.find((project) => project.name === name)!.id;

  for (const sample of sampleEntries) {
    const start = localTime(now, sample.daysAgo, sample.hour);
    const end = Math.min(start + sample.minutes * MINUTE, now - MINUTE);
    // Early in the day an entry would start later than now, or end before it starts.
    if (start > now || end <= start) continue;
    store.entries.push({ id: newId(), projectId: projectId(sample.project), start, end, notes: sample.notes });
  }

  const sent = tryInvoice(store, { clientId: initech.id, from: addDays(now, -60), to: now, taxBasisPoints: 0, now: addDays(now, -20) });
  if (sent) setInvoiceStatus(sent, 'sent', addDays(now, -20));
  const modern = store.templates.find((template) => template.id === 'modern');
  const draft = tryInvoice(store, { clientId: acme.id, from: addDays(now, -12), to: addDays(now, -7), taxBasisPoints: 825, template: modern, now });
  if (draft) {
    draft.reference = 'PO-1042';
    draft.discountKind = 'percent';
    draft.discountValue = 1000;
    draft.extraLines = [{ id: newId(), description: 'Stock photography licence', quantityHundredths: 100, unitPriceCents: 12000 }];
  }
  // The sent invoice keeps its client block, as one sent from the program would.
  backfillBillTo(store);

  store.entries.push({ id: newId(), projectId: projectId('Website Redesign'), start: now - 2832 * 1000, notes: 'Case study page' });
  return store;
}

/**
 * The activity log of the demonstration: the apps of the sample projects over their
 * entries (the running one up to now), and a morning's design work and chat before the
 * first entry, today or, when that morning is not over yet, yesterday.
 */
export function demoActivity(store: Store, now: number): ActivitySpan[] {
  const apps = new Map(store.projects.map((project) => [project.id, projectApps[project.name]]));
  const spans: ActivitySpan[] = [];
  for (const entry of store.entries) {
    const app = apps.get(entry.projectId);
    if (app) spans.push({ start: entry.start, end: entry.end ?? now, app });
  }
  const morning = localTime(now, localTime(now, 0, 8, 15) < now ? 0 : 1, 7, 30);
  spans.push({ start: morning, end: morning + 35 * MINUTE, app: 'Figma' });
  spans.push({ start: morning + 35 * MINUTE, end: morning + 45 * MINUTE, app: 'Slack' });
  return spans.sort((a, b) => a.start - b.start);
}
