// The entry records of a folder listing's answer. A large folder's records are made in slices
// with the page's other work let in between, so that the window keeps answering while they are.
import { FileTimes } from '../lib/fileTimes';
import { type FileEntry, type ListingAnswer, type ListingHeader, type ListingRow, ROW_FLAGS } from '../lib/records';

/** How many records are made before other work of the page gets its turn. */
export const ROWS_PER_SLICE = 10000;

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

/** A turn for the page's other work: input, timers, frames. */
function yieldToPage(): Promise<void> {
  return new Promise((resume) => setTimeout(resume, 0));
}

/** The records of `answer`, in its order. */
export async function entriesOfListing(answer: ListingAnswer): Promise<FileEntry[]> {
  const [header] = answer;
  const modifiedTimes = new FileTimes();
  const createdTimes = new FileTimes();
  const entries: FileEntry[] = [];
  for (let at = 1; at < answer.length; at += 1) {
    if (at % ROWS_PER_SLICE === 0) await yieldToPage();
    entries.push(entryOfRow(header, answer[at] as ListingRow, modifiedTimes, createdTimes));
  }
  return entries;
}
