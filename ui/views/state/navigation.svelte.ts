// Where the main window is: the section shown, and what is open over it (a record's
// dialog, the settings, the welcome tour).

export type Section = 'timesheet' | 'clients' | 'projects' | 'invoices';

export type SettingsTab = 'business' | 'invoices' | 'templates' | 'tracking' | 'permissions' | 'general';

/** The dialog over the main window's sections; without an id it creates a new record. */
export type OpenDialog =
  | { kind: 'entry'; entryId?: string; day?: number }
  | { kind: 'client'; clientId?: string }
  | { kind: 'project'; projectId?: string }
  | { kind: 'invoice'; clientId?: string };

export class Navigation {
  /** The main window's current section. */
  section: Section = $state('timesheet');
  /** The invoice the Invoices section shows; without one, the first listed. */
  selectedInvoiceId: string | undefined = $state();
  /** The tab the settings dialog shows, and opens on next. */
  settingsTab: SettingsTab = $state('business');
  #dialog: OpenDialog | undefined = $state();
  #settingsOpen = $state(false);
  #tourOpen = $state(false);

  get dialog(): OpenDialog | undefined {
    return this.#dialog;
  }

  /** The settings dialog is open, on `settingsTab`. */
  get settingsOpen(): boolean {
    return this.#settingsOpen;
  }

  /** The welcome tour is open over the main window. */
  get tourOpen(): boolean {
    return this.#tourOpen;
  }

  /** Opens the entry dialog for the entry, or for a new entry on the day (today without one). */
  openEntryDialog(entryId: string | null, day?: number): void {
    this.#dialog = entryId === null ? { kind: 'entry', day } : { kind: 'entry', entryId };
  }

  openClientDialog(clientId: string | null): void {
    this.#dialog = clientId === null ? { kind: 'client' } : { kind: 'client', clientId };
  }

  openProjectDialog(projectId: string | null): void {
    this.#dialog = projectId === null ? { kind: 'project' } : { kind: 'project', projectId };
  }

  /** Opens the New Invoice dialog, for the client when one is given. */
  openInvoiceDialog(clientId?: string): void {
    this.#dialog = { kind: 'invoice', clientId };
  }

  closeDialog(): void {
    this.#dialog = undefined;
  }

  /** Opens the settings on the tab; without one, on the tab shown last. */
  openSettings(tab: SettingsTab = this.settingsTab): void {
    this.settingsTab = tab;
    this.#settingsOpen = true;
  }

  closeSettings(): void {
    this.#settingsOpen = false;
  }

  openTour(): void {
    this.#tourOpen = true;
  }

  closeTour(): void {
    this.#tourOpen = false;
  }
}
