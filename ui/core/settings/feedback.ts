// "Report an Issue…": the feedback page, told which build and system the report comes from.

export type OperatingSystem = 'Windows' | 'Linux' | 'macOS' | 'Unknown';

/** The system as the web view's user agent names it. */
export function operatingSystem(userAgent: string): OperatingSystem {
  if (/Windows/.test(userAgent)) return 'Windows';
  if (/Macintosh|Mac OS X/.test(userAgent)) return 'macOS';
  if (/Linux|X11/.test(userAgent)) return 'Linux';
  return 'Unknown';
}

export interface FeedbackContext {
  version: string;
  userAgent: string;
  /** The interface language, when known. */
  locale?: string;
}

/** The feedback page's address with the build's version, the system and the language as query parameters. */
export function feedbackAddress(page: string, { version, userAgent, locale }: FeedbackContext): string {
  const address = new URL(page);
  const query = new URLSearchParams(address.search);
  query.set('v', version);
  query.set('os', operatingSystem(userAgent));
  if (locale) query.set('locale', locale);
  query.set('d_app', 'Ombravel Desktop');
  address.search = query.toString();
  return address.toString();
}
