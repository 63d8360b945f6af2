// The entry records of a folder listing's answer, made piece by piece as the answer arrives: each
// piece is read in a task of its own, so the window keeps answering while a large folder comes,
// and the rows a piece held are let go as soon as their records are made.
import { callInPieces } from '../backend';
import { FileTimes } from '../lib/fileTimes';
import { type FileEntry, type ListingHeader, type ListingRow, ROW_FLAGS } from '../lib/records';

/** Rows the columns have room for before they first grow. */
const FIRST_CAPACITY = 1024;

/**
 * The rows of one listing, column by column. A folder may hold a million entries, and the
 * garbage collector's pauses grow with the cells the page keeps: numbers kept in typed arrays
 * are no cells at all, so an entry's name is the only cell of a row besides its record.
 */
class ListingColumns {
  readonly names: string[] = [];
  flags = new Uint8Array(FIRST_CAPACITY);
  sizes = new Float64Array(FIRST_CAPACITY);
  /** NaN where the time is not known (times are NaN too). */
  modifiedSeconds = new Float64Array(FIRST_CAPACITY);
  /** NaN where the file system keeps no creation time. */
  createdSeconds = new Float64Array(FIRST_CAPACITY);
  kinds = new Uint32Array(FIRST_CAPACITY);
  readonly modifiedTimes = new FileTimes();
  readonly createdTimes = new FileTimes();

  constructor(
    readonly folder: string,
    readonly kindTable: readonly (readonly [extension: string, mimeType: string])[],
  ) {}

  /** Adds `row` and answers its place. */
  add(row: ListingRow): number {
    const at = this.names.length;
    if (at === this.flags.length) this.grow();
    this.names.push(row[0]);
    this.flags[at] = row[1];
    this.sizes[at] = row[2];
    this.modifiedSeconds[at] = row[3] ?? Number.NaN;
    this.createdSeconds[at] = row[4] ?? Number.NaN;
    this.kinds[at] = row[5];
    return at;
  }

  private grow(): void {
    const capacity = 2 * this.flags.length;
    const larger = <T extends Uint8Array | Float64Array | Uint32Array>(column: T, make: (length: number) => T) => {
      const copy = make(capacity);
      copy.set(column);
      return copy;
    };
    this.flags = larger(this.flags, (length) => new Uint8Array(length));
    this.sizes = larger(this.sizes, (length) => new Float64Array(length));
    this.modifiedSeconds = larger(this.modifiedSeconds, (length) => new Float64Array(length));
    this.createdSeconds = larger(this.createdSeconds, (length) => new Float64Array(length));
    this.kinds = larger(this.kinds, (length) => new Uint32Array(length));
  }
}

/** An entry of a listing: its listing and its place there, every field read from the columns. */
class ListedEntry implements FileEntry {
  constructor(
    private readonly listing: ListingColumns,
    private readonly at: number,
  ) {}

  get name(): string {
    return this.listing.names[this.at];
  }

  get size(): number {
    return this.listing.sizes[this.at];
  }

  get path(): string {
    return this.listing.folder + this.name;
  }

  get is_dir(): boolean {
    return this.flag(ROW_FLAGS.folder);
  }

  get is_hidden(): boolean {
    return this.flag(ROW_FLAGS.hidden);
  }

  get is_symlink(): boolean {
    return this.flag(ROW_FLAGS.link);
  }

  get readonly(): boolean {
    return this.flag(ROW_FLAGS.readonly);
  }

  get not_answering(): boolean {
    return this.flag(ROW_FLAGS.notAnswering);
  }

  get modified(): string {
    const seconds = this.listing.modifiedSeconds[this.at];
    return Number.isNaN(seconds) ? '' : this.listing.modifiedTimes.display(seconds);
  }

  get modified_sort(): string {
    const seconds = this.listing.modifiedSeconds[this.at];
    return Number.isNaN(seconds) ? '' : this.listing.modifiedTimes.sort(seconds);
  }

  get created(): string {
    const seconds = this.listing.createdSeconds[this.at];
    return Number.isNaN(seconds) ? '' : this.listing.createdTimes.display(seconds);
  }

  get extension(): string {
    return this.kind[0];
  }

  get mime_type(): string {
    return this.kind[1];
  }

  private get kind(): readonly [string, string] {
    return this.listing.kindTable[this.listing.kinds[this.at]];
  }

  private flag(bit: number): boolean {
    return (this.listing.flags[this.at] & bit) !== 0;
  }
}

/** The records of one listing's answer, taken a piece at a time in the answer's order. */
export class ListingRecords {
  /** The records so far, in the listing's order. */
  readonly entries: FileEntry[] = [];
  private listing: ListingColumns | null = null;

  /** Takes the next elements of the answer: the header comes first, then the rows. */
  take(elements: readonly (ListingHeader | ListingRow)[]): void {
    let at = 0;
    if (this.listing === null && elements.length > 0) {
      const header = elements[0] as ListingHeader;
      this.listing = new ListingColumns(header.folder, header.kinds);
      at = 1;
    }
    const { listing } = this;
    if (listing === null) return;
    for (; at < elements.length; at += 1) {
      this.entries.push(new ListedEntry(listing, listing.add(elements[at] as ListingRow)));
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
