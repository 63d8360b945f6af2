import { createMenu, customFilterExtension, extensionOptionText, fileName, nameRefusal, nearestViewSize, splitName, toolbarGroups } from './toolbarLogic';

const t = (key: string) => `<${key}>`;

describe('toolbar items', () => {
  const all = Object.fromEntries(['create', 'clipboard', 'sort', 'view', 'filter', 'bookmark', 'dualPane', 'sidebar', 'hidden', 'preview'].map((k) => [k, true]));

  it('keeps every item in its own group whatever the order, and shows only switched-on items', () => {
    const order = ['bookmark', 'create', 'preview', 'sort', 'hidden', 'unknown'];
    expect(toolbarGroups(order, { ...all, unknown: true, hidden: false })).toEqual({ left: ['create', 'sort'], right: ['bookmark', 'preview'] });
  });

  it('draws a divider after a leading folder entry only, skipping unknown ids', () => {
    expect(createMenu(['folder', 'nope', 'md'])).toMatchObject({ items: [{ id: 'folder' }, { id: 'md' }], dividerAfterFirst: true });
    expect(createMenu(['txt', 'folder']).dividerAfterFirst).toBe(false);
    expect(createMenu(['folder']).dividerAfterFirst).toBe(false);
  });

  it.each([
    [40, 48],
    [22, 28],
    [16, 16],
    [112, 128],
    [30, 32],
    [29, 28],
    [200, 128],
  ])('an icon size of %i checks the view size %i', (size, checked) => {
    expect(nearestViewSize(size)).toBe(checked);
  });

  it.each([
    ['  .PSD ', 'psd'],
    ['..tar', '.tar'],
    ['   ', ''],
  ])('a custom filter typed as %j stands for %j', (typed, extension) => {
    expect(customFilterExtension(typed)).toBe(extension);
  });
});

describe('names of the create dialog', () => {
  it.each([
    ['report.PDF', 'report', 'pdf'],
    ['a.tar.gz', 'a.tar', 'gz'],
    ['.gitignore', '.gitignore', null],
    ['README', 'README', null],
    ['trailing.', 'trailing', ''],
  ])('%j splits into %j and %j', (name, base, extension) => {
    expect(splitName(name)).toEqual({ base, extension });
  });

  it('joins the trimmed name and a non-empty extension', () => {
    expect(fileName('  notes ', 'md')).toBe('notes.md');
    expect(fileName('Makefile', '')).toBe('Makefile');
  });

  it.each([
    ['   ', 'empty'],
    ['../escape', 'separator'],
    ['a\\b', 'separator'],
    ['..', 'dots'],
    ['.', 'dots'],
    ['...', null],
    ['Новая папка', null],
  ])('refuses %j: %s', (name, refusal) => {
    expect(nameRefusal(name)).toBe(refusal);
  });

  it('shows translated extension names with their extension, literal ones as they are', () => {
    expect(extensionOptionText({ extension: 'txt', label: { key: 'create.textDoc' } }, t)).toBe('<create.textDoc> (.txt)');
    expect(extensionOptionText({ extension: 'md', label: { text: 'Markdown (.md)' } }, t)).toBe('Markdown (.md)');
    expect(extensionOptionText({ extension: '', label: { key: 'create.noExt' } }, t)).toBe('<create.noExt>');
  });
});
