// The window's user-interface state: its document, and beside it where the window is,
// its notices, the away question and the clock. Views import `ui` from here.

import { listen } from '../../platform/host';
import { backfillBillTo } from '../../core/invoices/snapshots';
import type { DoubleBilling } from '../../core/sync-folder/repairs';
import { repairRunning } from '../../core/timer';
import { AwayQuestion } from './away-question.svelte';
import { Clock } from './clock.svelte';
import { WindowDocument } from './document.svelte';
import { Navigation } from './navigation.svelte';
import { Notices } from './notices.svelte';

export type { Section, SettingsTab, OpenDialog } from './navigation.svelte';
export type { StoreRepair } from './document.svelte';

export class UiState extends WindowDocument {
  readonly navigation = new Navigation();
  readonly notices = new Notices();
  readonly awayQuestion = new AwayQuestion();
  readonly clock = new Clock();
  /** Entries the last merge of the sync folder found billed on two computers at once. */
  billedTwice = $state<DoubleBilling[]>([]);

  /** A dialog, the settings, the tour or the away question is open over the sections, which leave the keys to it. */
  get modalOpen(): boolean {
    const { dialog, settingsOpen, tourOpen } = this.navigation;
    return dialog !== undefined || this.awayQuestion.asked !== undefined || settingsOpen || tourOpen;
  }

  protected opened(): void {
    // Sent to the main window once a day for each reason a daily copy could not be made.
    listen('backup-failed', (text) => this.notices.flash(text));
    this.clock.run();
  }
}

/** This window's interface state; the document shown never has two running entries, and issued invoices keep their client block. */
export const ui = new UiState([repairRunning, (store) => backfillBillTo(store) > 0]);
