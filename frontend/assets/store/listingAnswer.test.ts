import { FileTimes } from '../lib/fileTimes';
import type { ListingAnswer, ListingHeader, ListingRow } from '../lib/records';
import { DirectoryReader } from './directoryReader';
import { ListingRecords } from './listingAnswer';
import { entryFields } from './testSupport';

// The back end formats in the zone of the process; so does the page.
const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  process.env.TZ = zone;
});

describe('the texts of file times', () => {
  it.each([
    ['the epoch', 0, '01.01.1970 01:00', '1970-01-01 01:00:00'],
    ['a second before it', -1, '01.01.1970 00:59', '1970-01-01 00:59:59'],
    ['the last second of winter time', 1711846799, '31.03.2024 01:59', '2024-03-31 01:59:59'],
    ['the first of summer time', 1711846800, '31.03.2024 03:00', '2024-03-31 03:00:00'],
    ['a leap day', 1709208000, '29.02.2024 13:00', '2024-02-29 13:00:00'],
    ['a year of three digits, in local mean time', -31543819200, '01.06.0970 12:53', '0970-06-01 12:53:28'],
  ])('%s', (_, seconds, display, sort) => {
    const times = new FileTimes();
    expect([times.display(seconds), times.sort(seconds)]).toEqual([display, sort]);
  });

  it('does not carry one offset over into the next quarter hour', () => {
    const times = new FileTimes();
    expect(times.sort(1711846799)).toBe('2024-03-31 01:59:59');
    expect(times.sort(1711846800)).toBe('2024-03-31 03:00:00');
    expect(times.sort(1711846799)).toBe('2024-03-31 01:59:59');
  });
});

describe('the records of a listing', () => {
  const header = { folder: '/d/', kinds: [['txt', 'text/plain'], ['', 'application/octet-stream']] as [string, string][] };

  const recordsOf = (pieces: ListingAnswer[number][][]) => {
    const records = new ListingRecords();
    for (const piece of pieces) records.take(piece);
    return records.entries.map(entryFields);
  };

  it('makes each row an entry record', () => {
    const answer: ListingAnswer = [header, ['Sub', 1 | 2, 4096, 0, null, 1], ['a.TXT', 4 | 8, 12, 1709208000, 0, 0]];
    expect(recordsOf([answer])).toEqual([
      {
        name: 'Sub',
        path: '/d/Sub',
        is_dir: true,
        is_hidden: true,
        size: 4096,
        modified: '01.01.1970 01:00',
        modified_sort: '1970-01-01 01:00:00',
        created: '',
        extension: '',
        mime_type: 'application/octet-stream',
        is_symlink: false,
        readonly: false,
      },
      {
        name: 'a.TXT',
        path: '/d/a.TXT',
        is_dir: false,
        is_hidden: false,
        size: 12,
        modified: '29.02.2024 13:00',
        modified_sort: '2024-02-29 13:00:00',
        created: '01.01.1970 01:00',
        extension: 'txt',
        mime_type: 'text/plain',
        is_symlink: true,
        readonly: true,
      },
    ]);
  });

  it('makes a row not answering a folder that shows no size or times', () => {
    const records = new ListingRecords();
    records.take([header, ['Share', 1 | 16, 0, null, null, 1]]);
    const [entry] = records.entries;
    expect({ ...entryFields(entry), not_answering: entry.not_answering }).toEqual({
      name: 'Share',
      path: '/d/Share',
      is_dir: true,
      is_hidden: false,
      size: 0,
      modified: '',
      modified_sort: '',
      created: '',
      extension: '',
      mime_type: 'application/octet-stream',
      is_symlink: false,
      readonly: false,
      not_answering: true,
    });
  });

  // The shell cuts an answer after whole elements: the header may come alone or with rows.
  it.each([
    ['no rows', 0, [1]],
    ['the header alone, then each row', 3, [1, 1, 1, 1]],
    ['the header with a row, then the rest', 5, [2, 4]],
    ['pieces of three', 8, [3, 3, 3]],
    ['all at once', 8, [9]],
  ])('makes the same records piece by piece as at once: %s', (_, count, sizes) => {
    const rows = Array.from({ length: count }, (_, i): ListingRow => [`f${i}.txt`, i % 2, i, 1709208000 + 61 * i, i % 3 ? null : i, i % 2]);
    const answer: ListingAnswer = [header, ...rows];
    const pieces: ListingAnswer[number][][] = [];
    let at = 0;
    for (const size of sizes) {
      pieces.push(answer.slice(at, at + size));
      at += size;
    }
    expect(at).toBe(answer.length);
    expect(recordsOf(pieces)).toEqual(recordsOf([answer]));
    expect(recordsOf(pieces).map((entry) => entry.name)).toEqual(rows.map((row) => row[0]));
  });

  // Past the room its columns start with, a listing's columns grow: no row may lose a field then.
  it('keeps every field of each row of a listing longer than its first columns hold', () => {
    const count = 3000;
    const rows = Array.from({ length: count }, (_, i): ListingRow => [`f${i}`, i % 16, 2 ** 40 + i, 1709208000 + 60 * i, i % 5 ? 1709208000 - i : null, i % 2]);
    const entries = recordsOf([[header, ...rows.slice(0, 1000)], rows.slice(1000, 2500), rows.slice(2500)]);
    const times = new FileTimes();
    expect(entries).toEqual(
      rows.map(([name, flags, size, modified, created, kind]) => ({
        name,
        path: `/d/${name}`,
        is_dir: (flags & 1) !== 0,
        is_hidden: (flags & 2) !== 0,
        is_symlink: (flags & 4) !== 0,
        readonly: (flags & 8) !== 0,
        size,
        modified: modified === null ? '' : times.display(modified),
        modified_sort: modified === null ? '' : times.sort(modified),
        created: created === null ? '' : times.display(created),
        extension: header.kinds[kind][0],
        mime_type: header.kinds[kind][1],
      })),
    );
  });
});

describe('a listing read while a newer read begins', () => {
  const header: ListingHeader = { folder: '/big/', kinds: [['txt', 'text/plain']] };
  const piece = (from: number, count: number): ListingRow[] =>
    Array.from({ length: count }, (_, i): ListingRow => [`f${from + i}.txt`, 0, 0, 0, null, 0]);

  afterEach(() => {
    delete window.__shell;
  });

  it('takes none of its pieces after the newer read began, and counts for nothing', async () => {
    // The old listing's pieces come one at a time, each when the test lets it go; the newer
    // listing is answered at once.
    const taken: boolean[] = [];
    let handOver: (() => void) | null = null;
    window.__shell = {
      invoke: async (_name, args = {}, take) => {
        if (!take) throw new Error('a listing is taken as it arrives');
        if (args.path === '/small') return take([{ folder: '/small/', kinds: [] }]);
        const pieces = [[header, ...piece(0, 2)], piece(2, 2), piece(4, 2)];
        for (const next of pieces) {
          await new Promise<void>((resume) => (handOver = resume));
          const going = take(next);
          taken.push(going);
          if (!going) return false;
        }
        return true;
      },
      listen: async () => () => {},
    };
    const reader = new DirectoryReader();
    const prepared: string[] = [];
    const prepare = async (files: { path: string }[]) => {
      prepared.push(...files.map((file) => file.path));
    };
    let settled = false;
    const old = reader.read('/big', false, prepare).finally(() => (settled = true));
    const letOneGo = async () => {
      while (handOver === null && !settled) await new Promise((resume) => setTimeout(resume, 0));
      const resume = handOver as (() => void) | null;
      handOver = null;
      resume?.();
    };
    await letOneGo();
    const newer = await reader.read('/small', false, prepare);
    while (!settled) await letOneGo();
    expect(await old).toBeNull();
    expect(taken).toEqual([true, false]);
    expect(newer).toEqual({ files: [], error: null });
    expect(prepared).toEqual([]);
  });
});
