// The entry records of a folder listing's answer, made piece by piece as the answer arrives: each
// piece is read in a task of its own, so the window keeps answering while a large folder comes,
// and the rows a piece held are let go as soon as their records are made.
import { callInPieces } from '../backend';
import { FileTimes } from '../lib/fileTimes';
import { type FileEntry, type ListingHeader, type ListingRow, ROW_FLAGS } from '../lib/records';

// Fields by index, not destructured: this runs for every entry of the largest folders.
function entryOfRow(header: ListingHeader, row: ListingRow, modifiedTimes: FileTimes, createdTimes: FileTimes): FileEntry {
  const name = row[0];
  const flags = row[1];
  const created = row[4];
  const kind = header.kinds[row[5]];
  const modified = row[3];
  return {
    name,
    path: header.folder + name,
    is_dir: (flags & ROW_FLAGS.folder) !== 0,
    is_hidden: (flags & ROW_FLAGS.hidden) !== 0,
    size: row[2],
    modified: modifiedTimes.display(modified),
    modified_sort: modifiedTimes.sort(modified),
    created: created === null ? '' : createdTimes.display(created),
    extension: kind[0],
    mime_type: kind[1],
    is_symlink: (flags & ROW_FLAGS.link) !== 0,
    readonly: (flags & ROW_FLAGS.readonly) !== 0,
  };
}

/** The records of one listing's answer, taken a piece at a time in the answer's order. */
export class ListingRecords {
  /** The records so far, in the listing's order. */
  readonly entries: FileEntry[] = [];
  private header: ListingHeader | null = null;
  private readonly modifiedTimes = new FileTimes();
  private readonly createdTimes = new FileTimes();

  /** Takes the next elements of the answer: the header comes first, then the rows. */
  take(elements: readonly (ListingHeader | ListingRow)[]): void {
    let at = 0;
    if (this.header === null && elements.length > 0) {
      this.header = elements[0] as ListingHeader;
      at = 1;
    }
    const header = this.header;
    if (header === null) return;
    for (; at < elements.length; at += 1) {
      this.entries.push(entryOfRow(header, elements[at] as ListingRow, this.modifiedTimes, this.createdTimes));
    }
  }
}

/**
 * The records of the folder `path`, made as its listing arrives; null when `wanted` says, before
 * a piece, that the listing is no longer wanted (the rest of it is then left unread).
 */
export async function readListing(path: string, showHidden: boolean, wanted: () => boolean = () => true): Promise<FileEntry[] | null> {
  const records = new ListingRecords();
  const whole = await callInPieces('read_directory', { path, showHidden }, (elements) => {
    if (!wanted()) return false;
    records.take(elements);
    return true;
  });
  return whole ? records.entries : null;
}
