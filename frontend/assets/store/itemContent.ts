// What the views show of one item beyond its entry in the listing, read when they ask: a
// folder's total size and the previews of a file's content.
import { call } from '../backend';
import type { TextPreview } from '../lib/records';

const IMAGE_LIMIT_BYTES = 10_000_000;
const TEXT_LIMIT_BYTES = 5000;

/** The bytes of every file under `path`. */
export function folderSize(path: string): Promise<number> {
  return call('calculate_dir_size', { path });
}

/** The picture at `path` as a data address. */
export function imagePreview(path: string): Promise<string> {
  return call('get_image_preview_base64', { path, maxBytes: IMAGE_LIMIT_BYTES });
}

/** The beginning of the file at `path`, read as text if it is one. */
export function textPreview(path: string): Promise<TextPreview> {
  return call('get_file_content_preview', { path, maxBytes: TEXT_LIMIT_BYTES });
}

/** The text of the PDF document at `path`. */
export function pdfPreview(path: string): Promise<string> {
  return call('get_pdf_preview', { path });
}
