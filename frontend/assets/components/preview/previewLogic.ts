// What the preview panel decides without a browser: the kind of preview an item gets and
// which frames of a video it takes.
import { isImageExtension, isPdfExtension, isTextExtension, isVideoExtension } from '../../lib/fileTypes';
import type { FileEntry } from '../../lib/records';
import { splitName } from '../toolbar/toolbarLogic';

export type PreviewKind = 'image' | 'text' | 'pdf' | 'video';

/** The content preview of an item, by its extension in any letter case; none for folders. */
export function previewKind(entry: Pick<FileEntry, 'name' | 'is_dir' | 'extension'>): PreviewKind | null {
  if (entry.is_dir) return null;
  const extension = entry.extension || splitName(entry.name).extension || '';
  if (isImageExtension(extension)) return 'image';
  if (isTextExtension(extension)) return 'text';
  if (isPdfExtension(extension)) return 'pdf';
  if (isVideoExtension(extension)) return 'video';
  return null;
}

/** The moments (in seconds) a video's frames are taken at: 4 to 8, evenly inside the duration. */
export function frameTimes(duration: number): number[] {
  if (!Number.isFinite(duration) || duration <= 0) return [];
  const count = Math.min(8, Math.max(4, Math.floor(duration / 60) + 4));
  const step = duration / (count + 1);
  return Array.from({ length: count }, (_, i) => step * (i + 1));
}

const FRAME_BOX_PX = 320;

/** A frame's drawing size: the video fitted into 320 by 320 px, never enlarged. */
export function frameSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(FRAME_BOX_PX / width, FRAME_BOX_PX / height, 1);
  return { width: Math.round(width * scale), height: Math.round(height * scale) };
}
