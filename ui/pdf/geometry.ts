// Measurements of the invoice page in points (1/72 inch), shared by the page plan and the
// layout so that what the plan measures is what the layout draws.

import type { PaperSize } from '../core/locale';
import type { Template } from '../core/document/store-types';

export const PAPER: Record<PaperSize, { width: number; height: number }> = {
  letter: { width: 612, height: 792 },
  a4: { width: 595, height: 842 },
};

export const MARGIN = 48;
/** A table row of one line. */
export const ROW = 17;
/** A line of the header's and the closing blocks' 10-point text. */
export const LINE = 12.5;
/** From the bottom of the page to the lowest line of rows and closing blocks: the footer and the space above it. */
export const FOOTER_ZONE = 48 + 8 + 6;

/**
 * The payment QR code's side with its quiet zone of four modules on each side: 2 cm of
 * modules and more for the smallest code, of 21 modules, and 2.5 cm for a usual one of 45.
 */
export const QR_SIDE = 84;
/** From the code's top to the bottom of "Scan to pay" under it. */
export const QR_BLOCK = QR_SIDE + 10;
/** Between the payment details and the code beside them. */
export const QR_GAP = 12;

const GAP = 8;
export const AMOUNT_WIDTH = 90;
export const RATE_WIDTH = 80;
export const HOURS_WIDTH = 50;

export interface LogoSize {
  width: number;
  height: number;
}

/** The logo enlarged or shrunk to fit 160 × 44 points, keeping its proportions. */
export function logoBox(logo: LogoSize): LogoSize {
  const scale = Math.min(160 / logo.width, 44 / logo.height);
  return { width: logo.width * scale, height: logo.height * scale };
}

/** Right edges of the table's columns, and the right limit of descriptions. */
export interface Columns {
  amount: number;
  rate?: number;
  hours?: number;
  description: number;
}

export function tableColumns(pageWidth: number, template: Template): Columns {
  const amount = pageWidth - MARGIN;
  const rate = amount - AMOUNT_WIDTH - GAP;
  const rateLeft = template.showsRateColumn ? rate - RATE_WIDTH : amount - AMOUNT_WIDTH;
  const hours = rateLeft - GAP;
  const hoursLeft = template.showsHoursColumn ? hours - HOURS_WIDTH : rateLeft;
  return {
    amount,
    rate: template.showsRateColumn ? rate : undefined,
    hours: template.showsHoursColumn ? hours : undefined,
    description: hoursLeft - GAP,
  };
}
