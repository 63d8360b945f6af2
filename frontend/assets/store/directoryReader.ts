// Reading folders for one view whose reads can overlap (a reload while the last one still runs,
// hidden items switched on): only the newest read's answer is taken, so an older listing never
// covers a newer one, whatever order the answers come back in.
import { call } from '../backend';
import type { FileEntry } from '../lib/records';
import { LatestRequest } from './latestRequest';
import { entriesOfListing } from './listingAnswer';

/** A folder's entries, or the text of the failure to read them. */
export type Reading = { files: FileEntry[]; error: null } | { files: []; error: string };

export class DirectoryReader {
  constructor(private readonly tickets: LatestRequest = new LatestRequest()) {}

  /** Reads `path`; null when a newer read began before the answer came. */
  read(path: string, showHidden: boolean): Promise<Reading | null> {
    return this.answer(this.tickets.begin(), path, showHidden);
  }

  /** Takes entries read elsewhere as the newest read: a read under way becomes stale. */
  take(files: FileEntry[]): Reading {
    this.tickets.begin();
    return { files, error: null };
  }

  /** Reads `path` again without making a read under way stale; null when a newer read began. */
  reread(path: string, showHidden: boolean): Promise<Reading | null> {
    return this.answer(this.tickets.current(), path, showHidden);
  }

  private async answer(ticket: number, path: string, showHidden: boolean): Promise<Reading | null> {
    let reading: Reading;
    try {
      reading = { files: await entriesOfListing(await call('read_directory', { path, showHidden })), error: null };
    } catch (error) {
      reading = { files: [], error: String(error) };
    }
    return this.tickets.isCurrent(ticket) ? reading : null;
  }
}
