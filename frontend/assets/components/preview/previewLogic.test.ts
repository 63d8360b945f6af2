import { fileEntry, folderEntry } from '../../store/testSupport';
import { frameSize, frameTimes, previewKind } from './previewLogic';

describe('preview kinds', () => {
  it.each([
    ['/p/PHOTO.JPG', 'image'],
    ['/p/notes.md', 'text'],
    ['/p/Makefile.LOG', 'text'],
    ['/p/book.pdf', 'pdf'],
    ['/p/clip.webm', 'video'],
    ['/p/archive.zip', null],
    ['/p/README', null],
  ])('%s previews as %s', (path, kind) => {
    expect(previewKind(fileEntry(path))).toBe(kind);
  });

  it('gives folders and upper-case names without a lower-cased extension their kind', () => {
    expect(previewKind(folderEntry('/p/photos.png'))).toBeNull();
    expect(previewKind({ name: 'SHOT.PNG', is_dir: false, extension: '' })).toBe('image');
  });
});

describe('video frames', () => {
  it.each([
    [30, [6, 12, 18, 24]],
    [59, [59 / 5, (2 * 59) / 5, (3 * 59) / 5, (4 * 59) / 5]],
    [90, [15, 30, 45, 60, 75]],
    [600, Array.from({ length: 8 }, (_, i) => ((i + 1) * 600) / 9)],
    [0, []],
    [Number.POSITIVE_INFINITY, []],
    [Number.NaN, []],
  ])('a %s s video gives its frames at %j', (duration, times) => {
    const taken = frameTimes(duration);
    expect(taken).toHaveLength(times.length);
    taken.forEach((time, i) => expect(time).toBeCloseTo(times[i]));
  });

  it.each([
    [1920, 1080, 320, 180],
    [1080, 1920, 180, 320],
    [200, 100, 200, 100],
    [333, 1000, 107, 320],
  ])('fits %ix%i into %ix%i', (width, height, w, h) => {
    expect(frameSize(width, height)).toEqual({ width: w, height: h });
  });
});
