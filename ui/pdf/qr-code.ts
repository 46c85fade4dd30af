// The payment QR code as rectangles: its dark modules, each row's neighbours merged into
// one run, so that the file holds a few hundred small rectangles and no picture.

import QRCode from 'qrcode';

/** Dark modules side by side in one row, counted in modules from the code's top left. */
export interface ModuleRun {
  row: number;
  column: number;
  length: number;
}

export interface QrModules {
  /** Modules on each side, without the quiet zone. */
  size: number;
  runs: ModuleRun[];
}

/** The code of the text at error correction level M, the level banking apps' codes use. */
export function qrModules(text: string): QrModules {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: 'M' });
  const runs: ModuleRun[] = [];
  for (let row = 0; row < modules.size; row++) {
    for (let column = 0; column < modules.size; column++) {
      if (!modules.get(row, column)) continue;
      const last = runs.at(-1);
      if (last?.row === row && last.column + last.length === column) last.length++;
      else runs.push({ row, column, length: 1 });
    }
  }
  return { size: modules.size, runs };
}
