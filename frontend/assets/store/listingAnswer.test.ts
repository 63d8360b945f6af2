import { FileTimes } from '../lib/fileTimes';
import type { ListingAnswer, ListingRow } from '../lib/records';
import { entriesOfListing, ROWS_PER_SLICE } from './listingAnswer';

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

  it('makes each row an entry record', async () => {
    const answer: ListingAnswer = [header, ['Sub', 1 | 2, 4096, 0, null, 1], ['a.TXT', 4 | 8, 12, 1709208000, 0, 0]];
    expect(await entriesOfListing(answer)).toEqual([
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

  it('lets the page run its timers while a large listing is made', async () => {
    const rows = Array.from({ length: 3 * ROWS_PER_SLICE }, (_, i): ListingRow => [`f${i}`, 0, i, 0, null, 0]);
    const order: string[] = [];
    setTimeout(() => order.push('timer'), 0);
    const made = entriesOfListing([header, ...rows]).then((entries) => {
      order.push('records');
      return entries;
    });
    const entries = await made;
    expect(order).toEqual(['timer', 'records']);
    expect(entries.map((entry) => entry.size)).toEqual(rows.map((row) => row[2]));
  });
});
