// Reading folders for one view whose reads can overlap (a reload while the last one still runs,
// hidden items switched on): only the newest read's answer is taken, so an older listing never
// covers a newer one, whatever order the answers come back in; and an older one stops costing
// work as soon as a newer read begins.
import type { FileEntry } from '../lib/records';
import { LatestRequest } from './latestRequest';
import { readListing } from './listingAnswer';

/** A folder's entries, or the text of the failure to read them. */
export type Reading = { files: FileEntry[]; error: null } | { files: []; error: string };

/**
 * Work on the entries read before they count as the newest read's (a sort made ahead); it may
 * give up once `wanted` is false, as its read then counts for nothing.
 */
export type Preparation = (files: FileEntry[], wanted: () => boolean) => Promise<void>;

const nothingToPrepare: Preparation = async () => {};

export class DirectoryReader {
  constructor(private readonly tickets: LatestRequest = new LatestRequest()) {}

  /** Reads `path`, then `prepare`s its entries; null when a newer read began before both were done. */
  read(path: string, showHidden: boolean, prepare = nothingToPrepare): Promise<Reading | null> {
    return this.answer(this.tickets.begin(), path, showHidden, prepare);
  }

  /** Takes entries read elsewhere as the newest read (a read under way becomes stale) once prepared. */
  async take(files: FileEntry[], prepare = nothingToPrepare): Promise<Reading | null> {
    const ticket = this.tickets.begin();
    await prepare(files, () => this.tickets.isCurrent(ticket));
    return this.tickets.isCurrent(ticket) ? { files, error: null } : null;
  }

  /** Reads `path` again without making a read under way stale; null when a newer read began. */
  reread(path: string, showHidden: boolean, prepare = nothingToPrepare): Promise<Reading | null> {
    return this.answer(this.tickets.current(), path, showHidden, prepare);
  }

  private async answer(ticket: number, path: string, showHidden: boolean, prepare: Preparation): Promise<Reading | null> {
    const wanted = () => this.tickets.isCurrent(ticket);
    let reading: Reading;
    try {
      const files = await readListing(path, showHidden, wanted);
      if (files === null) return null;
      await prepare(files, wanted);
      reading = { files, error: null };
    } catch (error) {
      reading = { files: [], error: String(error) };
    }
    return this.tickets.isCurrent(ticket) ? reading : null;
  }
}
