// Cloud-drive items in the shape of the listing's records, so the views show them like files.
import type { FileEntry, GoogleFile } from '../lib/records';
import { CLOUD_FILE_PREFIX, CLOUD_PREFIX } from './defaults';

/** The text after the name's last dot, as written; none for a name without a dot. */
function cloudExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1);
}

/** The size the drive gives as decimal text; 0 when it gives none or something else. */
function cloudSize(size: string | null): number {
  return size !== null && /^\d+$/.test(size) ? Number(size) : 0;
}

export function cloudEntry(file: GoogleFile): FileEntry {
  const modified = file.modified_time ?? '';
  return {
    name: file.name,
    path: (file.is_folder ? CLOUD_PREFIX : CLOUD_FILE_PREFIX) + file.id,
    gdriveId: file.id,
    gdriveMime: file.mime_type,
    is_dir: file.is_folder,
    is_hidden: false,
    size: cloudSize(file.size),
    modified: modified.split('T')[0],
    modified_sort: modified,
    created: '',
    extension: file.is_folder ? '' : cloudExtension(file.name),
    mime_type: file.mime_type ?? '',
    is_symlink: false,
    readonly: true,
  };
}
