import { fileKindOf, hasThumbnailExtension, type FileKind } from './file_kind';

const file = (extension: string) => ({ path: `/d/x.${extension}`, is_dir: false, extension });

describe('fileKindOf', () => {
  it.each<[string, FileKind]>([
    ['jpg', 'image'], ['JPG', 'image'], ['tiff', 'image'], ['svg', 'image'], ['jfif', 'file'], ['avif', 'file'],
    ['mkv', 'video'], ['webm', 'video'], ['flac', 'audio'], ['wma', 'audio'],
    ['pdf', 'pdf'], ['DOCX', 'word'], ['csv', 'excel'], ['pptx', 'powerpoint'],
    ['md', 'text'], ['log', 'text'], ['rs', 'code'], ['vue', 'code'], ['c', 'code'], ['tsx', 'code'],
    ['htm', 'web'], ['scss', 'web'], ['env', 'config'], ['yml', 'config'],
    ['7z', 'archive'], ['gz', 'archive'], ['ps1', 'executable'], ['sh', 'executable'],
    ['woff2', 'font'], ['sqlite', 'database'], ['sql', 'database'],
    ['', 'file'], ['lnk', 'file'], ['tar.gz', 'file'], ['bak', 'file'],
  ])('extension "%s" is %s', (extension, kind) => {
    expect(fileKindOf(file(extension))).toBe(kind);
  });

  it.each<[string, { path: string; is_dir: boolean; extension: string }, FileKind]>([
    ['a folder named like an archive', { path: '/d/x.zip', is_dir: true, extension: 'zip' }, 'folder'],
    ['a folder without extension', { path: '/d/src', is_dir: true, extension: '' }, 'folder'],
    ['a link to a folder', { path: '/d/link', is_dir: true, extension: '' }, 'folder'],
    ['a link to a picture', { path: '/d/pic.png', is_dir: false, extension: 'png' }, 'image'],
    ['a Windows shortcut', { path: '/d/app.lnk', is_dir: false, extension: 'lnk' }, 'file'],
  ])('%s', (_case, entry, kind) => {
    expect(fileKindOf(entry)).toBe(kind);
  });
});

describe('hasThumbnailExtension', () => {
  it.each([
    ['jpg', true], ['PNG', true], ['jfif', true], ['avif', true], ['svg', true],
    ['tiff', false], ['mp4', false], ['', false],
  ])('extension "%s" → %s', (extension, expected) => {
    expect(hasThumbnailExtension(file(extension))).toBe(expected);
  });

  it('never offers a folder', () => {
    expect(hasThumbnailExtension({ path: '/d/x.png', is_dir: true, extension: 'png' })).toBe(false);
  });
});
