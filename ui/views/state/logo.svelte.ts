// The business logo: chosen through the open dialog, scaled down to at most 600 pixels a
// side in the page, and kept by the host as logo.png.

import { messageOf } from '../../core/errors';
import { pickOpenFile, readPickedFile } from '../../platform/dialogs';
import { hasHost, invoke } from '../../platform/host';
import { toByteArray } from '../../core/host-commands';
import { logoTargetSize } from '../../core/settings/logo';
import { cachedLogo, forgetLogo } from '../../pdf/invoice-pdf';
import { ui } from './ui.svelte';

const IMAGE_TYPE = { name: 'Image', extensions: ['png', 'jpg', 'jpeg'] };

/** Moves on whenever the logo changed, so that what shows it reads it again. */
export const logoChanges = $state({ revision: 0 });

function isPngOrJpeg(bytes: Uint8Array): boolean {
  const png = [0x89, 0x50, 0x4e, 0x47];
  const jpeg = [0xff, 0xd8, 0xff];
  const startsWith = (signature: number[]) => signature.every((byte, at) => bytes[at] === byte);
  return startsWith(png) || startsWith(jpeg);
}

async function encodePng(image: ImageBitmap, width: number, height: number): Promise<Uint8Array> {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error("it couldn't be resized");
  context.imageSmoothingQuality = 'high';
  context.drawImage(image, 0, 0, width, height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error("it couldn't be resized");
  return new Uint8Array(await blob.arrayBuffer());
}

/**
 * The bytes to store: a PNG or JPEG image that fits stays as it is; a larger one, or an
 * image of another kind the web view can read, becomes a PNG.
 */
export async function logoBytes(bytes: Uint8Array): Promise<Uint8Array> {
  let image: ImageBitmap;
  try {
    image = await createImageBitmap(new Blob([bytes as Uint8Array<ArrayBuffer>]));
  } catch {
    throw new Error("it isn't an image this app can read");
  }
  try {
    const target = logoTargetSize(image);
    if (!target && isPngOrJpeg(bytes)) return bytes;
    const size = target ?? { width: image.width, height: image.height };
    return await encodePng(image, size.width, size.height).catch(() => {
      throw new Error("it couldn't be resized");
    });
  } finally {
    image.close();
  }
}

function changed(): void {
  forgetLogo();
  logoChanges.revision += 1;
  ui.save(true);
}

/** Asks for an image and makes it the logo. Answers the line to show: empty, or what went wrong. */
export async function chooseLogo(): Promise<string> {
  try {
    const path = await pickOpenFile(IMAGE_TYPE, 'Choose Logo');
    if (path === null) return '';
    const bytes = await logoBytes(await readPickedFile(path));
    await invoke('save_logo', { bytes: toByteArray(bytes) });
  } catch (failure) {
    return `Couldn't use that image: ${messageOf(failure)}`;
  }
  changed();
  return '';
}

export async function removeLogo(): Promise<string> {
  try {
    await invoke('remove_logo');
  } catch (failure) {
    return `Couldn't remove the logo: ${messageOf(failure)}`;
  }
  changed();
  return '';
}

/** The logo as an image address for the page, or nothing when there is none. */
export async function logoAddress(): Promise<string | undefined> {
  if (!hasHost()) return undefined;
  const bytes = await cachedLogo();
  return bytes && bytes.length > 0 ? URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>])) : undefined;
}
