// The business logo as it is stored: no side longer than 600 pixels.

export const LOGO_LONGEST_SIDE = 600;

export interface PixelSize {
  width: number;
  height: number;
}

/** The size to scale the image down to, keeping its aspect; nothing when it is small enough to keep as it is. */
export function logoTargetSize({ width, height }: PixelSize): PixelSize | undefined {
  const longer = Math.max(width, height);
  if (longer <= LOGO_LONGEST_SIDE) return undefined;
  const scale = LOGO_LONGEST_SIDE / longer;
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}
