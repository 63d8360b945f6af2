import { fileEntry, folderEntry } from './testSupport';
import { COMPARISONS_PER_SLICE, sortFiles, sortFilesInSlices, type SortSettings } from './sortFiles';

const settings = (change: Partial<SortSettings>): SortSettings => ({
  filter: 'all',
  sortBy: 'name',
  sortAsc: true,
  foldersFirst: true,
  ...change,
});

const names = (list: { name: string }[]) => list.map((entry) => entry.name);

describe('filtering', () => {
  const files = [
    folderEntry('/d/sub'),
    fileEntry('/d/a.PDF', { extension: 'PDF' }),
    fileEntry('/d/b.png'),
    fileEntry('/d/c.txt'),
  ];

  it.each([
    ['folders', ['sub']],
    ['custom:pdf', ['sub', 'a.PDF']],
    ['images', ['sub', 'b.png']],
    ['documents', ['sub', 'a.PDF', 'c.txt']],
    ['all', ['sub', 'a.PDF', 'b.png', 'c.txt']],
    ['toString', ['sub', 'a.PDF', 'b.png', 'c.txt']],
  ])('%s keeps %j', (filter, kept) => {
    expect(names(sortFiles(files, settings({ filter })))).toEqual(kept);
  });

  it('leaves the listing itself untouched', () => {
    const copy = files.slice();
    sortFiles(files, settings({ filter: 'folders', sortAsc: false }));
    expect(files).toEqual(copy);
  });
});

describe('sorting', () => {
  it('keeps folders first in both directions when asked', () => {
    const files = [fileEntry('/d/a'), folderEntry('/d/z'), fileEntry('/d/m')];
    expect(names(sortFiles(files, settings({ sortAsc: true })))).toEqual(['z', 'a', 'm']);
    expect(names(sortFiles(files, settings({ sortAsc: false })))).toEqual(['z', 'm', 'a']);
  });

  it('puts folders (no extension) before files by type ascending when folders are not first', () => {
    const files = [fileEntry('/d/a.txt'), folderEntry('/d/box'), fileEntry('/d/b.doc')];
    expect(names(sortFiles(files, settings({ sortBy: 'type', foldersFirst: false })))).toEqual(['box', 'b.doc', 'a.txt']);
  });

  it('orders names ignoring letter case, the Russian way', () => {
    const files = [fileEntry('/d/ёлка'), fileEntry('/d/Банан'), fileEntry('/d/арбуз'), fileEntry('/d/Жук')];
    expect(names(sortFiles(files, settings({})))).toEqual(['арбуз', 'Банан', 'ёлка', 'Жук']);
  });

  it('orders by creation date as year, month, day with no date first', () => {
    const files = [
      fileEntry('/d/late', { created: '01.12.2023 10:00' }),
      fileEntry('/d/early', { created: '02.01.2020 09:30' }),
      fileEntry('/d/none', { created: '' }),
    ];
    expect(names(sortFiles(files, settings({ sortBy: 'created' })))).toEqual(['none', 'early', 'late']);
  });

  it('orders by size and by modification time', () => {
    const files = [
      fileEntry('/d/big', { size: 300, modified_sort: '2024-01-02 00:00:00' }),
      fileEntry('/d/small', { size: 2, modified_sort: '2024-05-01 00:00:00' }),
      fileEntry('/d/mid', { size: 40, modified_sort: '', modified: '2023-12-31' }),
    ];
    expect(names(sortFiles(files, settings({ sortBy: 'size' })))).toEqual(['small', 'mid', 'big']);
    expect(names(sortFiles(files, settings({ sortBy: 'modified', sortAsc: false })))).toEqual(['small', 'big', 'mid']);
  });

  it('keeps the back end order for an unknown key', () => {
    const files = [fileEntry('/d/b'), fileEntry('/d/a')];
    expect(names(sortFiles(files, settings({ sortBy: 'colour' })))).toEqual(['b', 'a']);
  });
});

describe('sorting in slices', () => {
  // A fixed shuffle of entries with equal keys among them, so that stability shows.
  const shuffled = (count: number) => {
    let seed = 42;
    const next = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff);
    return Array.from({ length: count }, (_, i) => {
      const name = `${['b', 'A', 'ä', 'c', 'Б'][next() % 5]}${next() % 50}.${['txt', 'png', 'md'][i % 3]}`;
      const entry = next() % 7 === 0 ? folderEntry(`/d/${name}`) : fileEntry(`/d/${name}`, { size: next() % 10 });
      return { ...entry, path: `/d/${i}` }; // equal names, told apart by their place
    });
  };

  it.each([
    ['by name', settings({})],
    ['by size, descending, folders among files', settings({ sortBy: 'size', sortAsc: false, foldersFirst: false })],
    ['by type, documents only', settings({ sortBy: 'type', filter: 'documents' })],
  ])('gives what sortFiles gives %s', async (_, how) => {
    const files = shuffled(3 * COMPARISONS_PER_SLICE);
    expect((await sortFilesInSlices(files, how)).map((entry) => entry.path)).toEqual(sortFiles(files, how).map((entry) => entry.path));
  });

  it('gives up once it is no longer wanted, and not before', async () => {
    const files = shuffled(3 * COMPARISONS_PER_SLICE);
    let slices = 0;
    const wantedFor = (count: number) => () => (slices += 1) < count;
    expect(await sortFilesInSlices(files, settings({}), wantedFor(2))).toBeNull();
    expect(slices).toBe(2);
    const whole = await sortFilesInSlices(files, settings({}), () => true);
    expect(whole?.map((entry) => entry.path)).toEqual(sortFiles(files, settings({})).map((entry) => entry.path));
  });

  it('lets the page run its timers meanwhile', async () => {
    const order: string[] = [];
    setTimeout(() => order.push('timer'), 0);
    await sortFilesInSlices(shuffled(2 * COMPARISONS_PER_SLICE), settings({}));
    order.push('sorted');
    expect(order).toEqual(['timer', 'sorted']);
  });
});
