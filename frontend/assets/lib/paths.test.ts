import {
  expandHome,
  containingFolder,
  isLocalPath,
  isSameOrInside,
  isWindowsPath,
  joinPath,
  lastSegment,
  parentText,
  pathKey,
  samePlace,
  splitPathCrumbs,
  trimOneTrailingSeparator,
  withoutExtension,
} from './paths';

describe('path form', () => {
  it.each([
    ['C:\\Users', true],
    ['c:/data', true],
    ['D:', true],
    ['\\\\server\\share', true],
    ['/home/ann', false],
    ['/mnt/c\\odd', false],
    ['gdrive://root', false],
  ])('%s is Windows form: %s', (path, windows) => {
    expect(isWindowsPath(path)).toBe(windows);
  });
});

describe('joining and splitting by the path form', () => {
  it.each([
    ['C:\\', 'x', 'C:\\x'],
    ['C:\\Work\\', 'a.txt', 'C:\\Work\\a.txt'],
    ['C:/data', 'b', 'C:/data\\b'],
    ['/', 'etc', '/etc'],
    ['/home/ann/', 'a b', '/home/ann/a b'],
    ['/home/ann//', 'c', '/home/ann/c'],
  ])('joinPath(%s, %s) = %s', (dir, name, joined) => {
    expect(joinPath(dir, name)).toBe(joined);
  });

  it.each([
    ['C:\\', 'C:'],
    ['C:\\Users\\ann\\', 'ann'],
    ['/', ''],
    ['/home/ann', 'ann'],
    ['/tmp/back\\slash', 'back\\slash'],
    ['\\\\server\\share', 'share'],
  ])('lastSegment(%s) = %s', (path, segment) => {
    expect(lastSegment(path)).toBe(segment);
  });

  it.each([
    ['C:\\A\\x', 'C:\\A'],
    ['/a/b', '/a'],
    ['/x', ''],
    ['name', ''],
  ])('parentText(%s) = %s', (path, parent) => {
    expect(parentText(path)).toBe(parent);
  });

  it.each([
    ['C:\\x', 'C:\\'],
    ['C:\\A\\x', 'C:\\A'],
    ['/x', '/'],
    ['/a/b/', '/a'],
  ])('containingFolder(%s) = %s', (path, folder) => {
    expect(containingFolder(path)).toBe(folder);
  });

  it('removes only one trailing separator when asked', () => {
    expect(trimOneTrailingSeparator('C:\\Work\\\\')).toBe('C:\\Work\\');
    expect(trimOneTrailingSeparator('/srv/')).toBe('/srv');
    expect(trimOneTrailingSeparator('/srv')).toBe('/srv');
  });
});

describe('comparing places', () => {
  it.each([
    ['C:\\A', 'c:\\a\\', true],
    ['C:/Data/', 'c:/data', true],
    ['/home/Ann', '/home/ann', false],
    ['/home/ann/', '/home/ann', true],
  ])('%s and %s are the same place: %s', (a, b, same) => {
    expect(samePlace(a, b)).toBe(same);
  });

  it('keys a POSIX path by its exact text', () => {
    expect(pathKey('/Media/Disk/')).toBe('/Media/Disk');
  });
});

describe('isSameOrInside', () => {
  it.each([
    ['/home/u/a', '/home/u/a', true],
    ['/home/u/a/b/c', '/home/u/a', true],
    ['/home/u/a/', '/home/u/a', true],
    ['/home/u/ab', '/home/u/a', false],
    ['/home/u', '/home/u/a', false],
    ['/Home/u/a', '/home/u', false],
    ['C:\\Data\\Sub', 'c:/data', true],
    ['C:\\Database', 'C:\\Data', false],
    ['D:\\x', 'D:\\', true],
    ['\\\\srv\\share\\x', '\\\\SRV\\share', true],
  ])('%j in %j: %s', (path, folder, expected) => {
    expect(isSameOrInside(path, folder)).toBe(expected);
  });

});

describe('withoutExtension', () => {
  it.each([
    ['report.final.docx', 'report.final'],
    ['data.tar.gz', 'data.tar'],
    ['README', 'README'],
    ['.env', '.env'],
  ])('%s gives %s', (name, base) => {
    expect(withoutExtension(name)).toBe(base);
  });
});

describe('local paths and crumbs', () => {
  it.each([
    ['C:\\data', true],
    ['C:/data', true],
    ['\\\\server\\share', true],
    ['/home/ann', true],
    ['gdrive://root', false],
    ['__settings__', false],
    ['', false],
    ['C:', false],
  ])('%s is a local path: %s', (path, local) => {
    expect(isLocalPath(path)).toBe(local);
  });

  it.each([
    ['', []],
    ['C:\\Users\\me', [['C:', 'C:\\'], ['Users', 'C:\\Users'], ['me', 'C:\\Users\\me']]],
    ['d:/x/', [['d:', 'd:\\'], ['x', 'd:\\x']]],
    ['/', [['/', '/']]],
    ['/home/a\\b', [['/', '/'], ['home', '/home'], ['a\\b', '/home/a\\b']]],
    ['\\\\srv\\share\\docs', [['\\\\srv\\share', '\\\\srv\\share\\'], ['docs', '\\\\srv\\share\\docs']]],
  ])('crumbs of %s', (path, crumbs) => {
    expect(splitPathCrumbs(path).map((c) => [c.name, c.path])).toEqual(crumbs);
  });
});

describe('expandHome', () => {
  it.each([
    ['~\\Docs', 'C:\\Users\\ann', 'C:\\Users\\ann\\Docs'],
    ['~/Docs', 'C:\\Users\\ann', 'C:\\Users\\ann\\Docs'],
    ['~/Docs', '', '~/Docs'],
  ])('puts %s in the home folder %s as %s', (typed, home, expanded) => {
    expect(expandHome(typed, home)).toBe(expanded);
  });
});
