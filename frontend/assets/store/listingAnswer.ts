// The entry records of a folder listing's answer. A large folder's records are made in slices
// with the page's other work let in between, so that the window keeps answering while they are.
import { FileTimes } from '../lib/fileTimes';
import { type FileEntry, type ListingAnswer, type ListingHeader, type ListingRow, ROW_FLAGS } from '../lib/records';

/** How many records are made before other work of the page gets its turn. */
export const ROWS_PER_SLICE = 10000;

function entryOfRow(header: ListingHeader, row: ListingRow, times: FileTimes): FileEntry {
  const [name, flags, size, modified, created, kind] = row;
  const [extension, mimeType] = header.kinds[kind];
  const [modifiedText, modifiedSort] = times.both(modified);
  return {
    name,
    path: header.folder + name,
    is_dir: (flags & ROW_FLAGS.folder) !== 0,
    is_hidden: (flags & ROW_FLAGS.hidden) !== 0,
    size,
    modified: modifiedText,
    modified_sort: modifiedSort,
    created: created === null ? '' : times.display(created),
    extension,
    mime_type: mimeType,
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
  const times = new FileTimes();
  const entries: FileEntry[] = [];
  for (let at = 1; at < answer.length; at += 1) {
    if (at % ROWS_PER_SLICE === 0) await yieldToPage();
    entries.push(entryOfRow(header, answer[at] as ListingRow, times));
  }
  return entries;
}
