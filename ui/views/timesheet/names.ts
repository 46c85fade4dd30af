// Records the rows look up, by id, built once per document change rather than per row.

import type { Client, Project, Store } from '../../core/document/store-types';

export interface Names {
  projects: Map<string, Project>;
  clients: Map<string, Client>;
  invoiceNumbers: Map<string, string>;
}

export function namesOf(store: Store): Names {
  return {
    projects: new Map(store.projects.map((project) => [project.id, project])),
    clients: new Map(store.clients.map((client) => [client.id, client])),
    invoiceNumbers: new Map(store.invoices.map((invoice) => [invoice.id, invoice.number])),
  };
}
