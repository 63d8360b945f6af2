// The entry records of a folder listing's answer, made piece by piece as the answer arrives: each
// piece is read in a task of its own, so the window keeps answering while a large folder comes,
// and the rows a piece held are let go as soon as their records are made.
import { callInPieces } from '../backend';
import { FileTimes } from '../lib/fileTimes';
import { type FileEntry, type ListingHeader, type ListingRow, ROW_FLAGS } from '../lib/records';

/** What the records of one listing share: the folder, the kinds and the formatters of times. */
interface ListingContext {
  readonly folder: string;
  readonly modifiedTimes: FileTimes;
  readonly createdTimes: FileTimes;
}

/**
 * An entry of a listing. A folder may hold a million: the garbage collector's pauses grow with
 * the cells each record keeps, so a record keeps its name and the row's numbers, and its path,
 * flags and time texts are made when a view reads them.
 */
class ListedEntry implements FileEntry {
  readonly name: string;
  readonly size: number;
  private readonly flags: number;
  private readonly modifiedSeconds: number;
  private readonly createdSeconds: number | null;
  private readonly kind: readonly [extension: string, mimeType: string];
  private readonly listing: ListingContext;

  constructor(listing: ListingContext, kind: readonly [string, string], row: ListingRow) {
    this.name = row[0];
    this.size = row[2];
    this.flags = row[1];
    this.modifiedSeconds = row[3];
    this.createdSeconds = row[4];
    this.kind = kind;
    this.listing = listing;
  }

  get path(): string {
    return this.listing.folder + this.name;
  }

  get is_dir(): boolean {
    return (this.flags & ROW_FLAGS.folder) !== 0;
  }

  get is_hidden(): boolean {
    return (this.flags & ROW_FLAGS.hidden) !== 0;
  }

  get is_symlink(): boolean {
    return (this.flags & ROW_FLAGS.link) !== 0;
  }

  get readonly(): boolean {
    return (this.flags & ROW_FLAGS.readonly) !== 0;
  }

  get modified(): string {
    return this.listing.modifiedTimes.display(this.modifiedSeconds);
  }

  get modified_sort(): string {
    return this.listing.modifiedTimes.sort(this.modifiedSeconds);
  }

  get created(): string {
    return this.createdSeconds === null ? '' : this.listing.createdTimes.display(this.createdSeconds);
  }

  get extension(): string {
    return this.kind[0];
  }

  get mime_type(): string {
    return this.kind[1];
  }
}

/** The records of one listing's answer, taken a piece at a time in the answer's order. */
export class ListingRecords {
  /** The records so far, in the listing's order. */
  readonly entries: FileEntry[] = [];
  private header: ListingHeader | null = null;
  private listing: ListingContext | null = null;

  /** Takes the next elements of the answer: the header comes first, then the rows. */
  take(elements: readonly (ListingHeader | ListingRow)[]): void {
    let at = 0;
    if (this.header === null && elements.length > 0) {
      this.header = elements[0] as ListingHeader;
      this.listing = { folder: this.header.folder, modifiedTimes: new FileTimes(), createdTimes: new FileTimes() };
      at = 1;
    }
    const { header, listing } = this;
    if (header === null || listing === null) return;
    for (; at < elements.length; at += 1) {
      const row = elements[at] as ListingRow;
      this.entries.push(new ListedEntry(listing, header.kinds[row[5]], row));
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
