import { fileEntry, folderEntry } from '../../store/testSupport';
import { groupFiles, groupLabel } from './grouping';

const labels = (groups: ReturnType<typeof groupFiles>) => groups.map((group) => group.label);

describe('group labels', () => {
  it.each([
    ['type', 'PDF', fileEntry('/d/a.pdf')],
    ['type', 'Без расширения', fileEntry('/d/README')],
    ['type', 'Папки', folderEntry('/d/x')],
    ['extension', '.pdf', fileEntry('/d/a.pdf')],
    ['modified', '31.01.2024', fileEntry('/d/a', { modified: '31.01.2024 10:00' })],
    ['modified', 'Нет даты', { ...folderEntry('/d/x'), modified: '', modified_sort: '' }],
    ['size', 'Крошечные (< 1 КБ)', fileEntry('/d/a', { size: 1023 })],
    ['size', 'Малые (< 1 МБ)', fileEntry('/d/a', { size: 1024 })],
    ['size', 'Средние (< 100 МБ)', fileEntry('/d/a', { size: 104857599 })],
    ['size', 'Большие (> 100 МБ)', fileEntry('/d/a', { size: 104857600 })],
    ['colour', 'Другое', fileEntry('/d/a')],
  ])('by %s: %j', (groupBy, label, entry) => {
    expect(groupLabel(entry, groupBy)).toBe(label);
  });
});

describe('groupFiles', () => {
  const big = fileEntry('/d/big.iso', { size: 200 * 1048576 });
  const tiny = fileEntry('/d/tiny.txt', { size: 10 });
  const folder = folderEntry('/d/sub');

  it.each([
    [true, ['Папки', 'Крошечные (< 1 КБ)', 'Большие (> 100 МБ)']],
    [false, ['Крошечные (< 1 КБ)', 'Большие (> 100 МБ)', 'Папки']],
  ])('by size with folders first %s', (foldersFirst, expected) => {
    expect(labels(groupFiles([big, folder, tiny], 'size', foldersFirst))).toEqual(expected);
  });

  it('puts newer dates first and labels that are no date last, in their order', () => {
    const list = [
      fileEntry('/d/cloud', { modified: '2024-02-03T10:00:00Z' }),
      fileEntry('/d/a', { modified: '31.01.2024 10:00' }),
      fileEntry('/d/none', { modified: '', modified_sort: '' }),
      fileEntry('/d/b', { modified: '01.02.2024 09:00' }),
    ];
    expect(labels(groupFiles(list, 'modified', true))).toEqual(['01.02.2024', '31.01.2024', '2024-02-03T10:00:00Z', 'Нет даты']);
  });

  it('sorts other labels by the Russian collation and keeps the list order inside a group', () => {
    const list = [fileEntry('/d/z.txt'), fileEntry('/d/b.pdf'), fileEntry('/d/a.txt'), fileEntry('/d/c.ёж'), folder];
    const groups = groupFiles(list, 'type', false);
    expect(labels(groups)).toEqual(['ЁЖ', 'Папки', 'PDF', 'TXT']);
    expect(groups[3].items.map((item) => item.name)).toEqual(['z.txt', 'a.txt']);
  });

  it('forms one group without a header when not grouping', () => {
    expect(groupFiles([tiny, big], 'none', true)).toEqual([{ label: null, items: [tiny, big] }]);
  });
});
