import { act } from 'react';
import { useAppStore } from '../store';
import { FileIcon, FileIconView } from './FileIcon';
import type { IconEntry } from './file_kind';
import type { IconLook } from './icon_look';
import { flush, mount, redraw, unmountAll } from '../components/shared/testSupport';
import { scriptShell, type Call } from '../store/testSupport';

let host: HTMLDivElement;

beforeEach(async () => {
  host = await mount(null);
});
afterEach(unmountAll);

function draw(element: React.ReactElement) {
  redraw(host, element);
  return host.querySelector('.file-icon') as HTMLElement;
}

const LOOK: IconLook = { iconTheme: 'default', theme: 'dark-default', showThumbnails: true };
const entry = (path: string, extension: string, is_dir = false): IconEntry => ({ path, extension, is_dir });

// The back end's thumbnail for a picture: a PNG in the cache named after the picture.
const thumbnailFile = (path: string) => `/cache/thumbnails/${path.split('/').pop()}.png`;

describe('FileIconView thumbnails', () => {
  let calls: Call[];
  beforeEach(() => {
    calls = scriptShell({
      get_thumbnail: (args) => {
        if (String(args.path).includes('broken')) throw 'Cannot read the picture: broken';
        return thumbnailFile(String(args.path));
      },
    });
  });

  it.each<[string, IconEntry, number, Partial<IconLook>, boolean]>([
    ['a picture at 28', entry('/p/photo.JPG', 'JPG'), 28, {}, true],
    ['a picture at 16', entry('/p/photo.jpg', 'jpg'), 16, {}, false],
    ['a jfif picture, of kind "file"', entry('/p/a.jfif', 'jfif'), 32, {}, true],
    ['a tiff picture, not in the thumbnail set', entry('/p/a.tiff', 'tiff'), 32, {}, false],
    ['a folder named like a picture', entry('/p/x.png', 'png', true), 40, {}, false],
    ['a picture without a path', entry('', 'png'), 40, {}, false],
    ['a picture with thumbnails off', entry('/p/a.png', 'png'), 40, { showThumbnails: false }, false],
  ])('%s', async (_case, file, size, look, thumbnail) => {
    draw(<FileIconView file={file} size={size} look={{ ...LOOK, ...look }} />);
    await flush();
    const icon = host.querySelector('.file-icon') as HTMLElement;
    expect(icon.classList.contains('thumb')).toBe(thumbnail);
    expect(icon.querySelector('img') !== null).toBe(thumbnail);
    expect(icon.querySelector('svg') !== null).toBe(!thumbnail);
    expect(icon.style.width).toBe(`${size}px`);
    expect(icon.style.height).toBe(`${size}px`);
    expect(calls.some((call) => call.name === 'get_thumbnail')).toBe(thumbnail);
  });

  it('asks for the picture at the drawn size and shows the made one through the asset protocol', async () => {
    const file = { ...entry('/home/u/a b.png', 'png'), size: 1234, modified: '01.02.2026 10:00' };
    const icon = draw(<FileIconView file={file} size={48} look={LOOK} />);
    // The box waits, empty, for the thumbnail.
    expect(icon.classList.contains('thumb')).toBe(true);
    expect(icon.querySelector('svg')).toBeNull();
    await flush();
    // 48 px, cropped to cover from a 3:2 picture, on a screen of one device pixel per CSS pixel.
    expect(calls.find((call) => call.name === 'get_thumbnail')!.args).toEqual({ path: '/home/u/a b.png', size: 72 });
    const img = host.querySelector('img')!;
    expect(img.getAttribute('src')).toBe(
      `asset://localhost/${encodeURIComponent('/cache/thumbnails/a b.png.png')}?v=${encodeURIComponent('1234 01.02.2026 10:00')}`);
    expect(img.getAttribute('decoding')).toBe('async');
    expect(img.getAttribute('draggable')).toBe('false');
  });

  it.each([
    ['the back end cannot make it', '/p/broken.png', () => undefined],
    ['the web view cannot draw it', '/p/undrawable.png', () => { host.querySelector('img')!.dispatchEvent(new Event('error')); }],
  ])('shows the kind icon when %s, and tries again for another path', async (_, path, breakIt) => {
    const view = (at: string) => <FileIconView file={entry(at, 'png')} size={48} look={LOOK} />;
    draw(view(path));
    await flush();
    act(breakIt);
    expect(host.querySelector('img')).toBeNull();
    expect(host.querySelector('.file-icon:not(.thumb) svg')).not.toBeNull();

    draw(view(path));
    await flush();
    expect(host.querySelector('img')).toBeNull();

    draw(view('/p/fine.png'));
    await flush();
    expect(host.querySelector('img')?.getAttribute('src')).toMatch(/^asset:\/\/localhost\/%2Fcache%2Fthumbnails%2Ffine\.png\.png\?v=/);
  });

  it('draws the glyph at the requested size in the style colour', () => {
    const svg = draw(<FileIconView file={entry('/p/a.pdf', 'pdf')} size={40} look={{ ...LOOK, iconTheme: 'vivid' }} />)
      .querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe('40');
    expect(svg.getAttribute('stroke')).toBe('#FF2222');
  });
});

describe('FileIcon', () => {
  it('follows the icon style and theme kept in the store', () => {
    const folder = entry('/p/x.zip', 'zip', true);
    act(() => useAppStore.setState({ iconTheme: 'themed', theme: 'cosmonaut' }));
    draw(<FileIcon file={folder} />);
    expect(host.querySelector('polygon')).not.toBeNull();  // the pack's star folder

    act(() => useAppStore.setState({ theme: 'dark-ocean' }));
    expect(host.querySelector('polygon')).toBeNull();
    expect(host.querySelector('svg')!.getAttribute('stroke')).toBe('#dcb67a');

    act(() => useAppStore.setState({ iconTheme: 'windows' }));
    expect(host.querySelector('svg')!.getAttribute('stroke')).toBeNull();
    expect(host.querySelector<HTMLElement>('.file-icon')!.style.width).toBe('16px');
  });

  it('stops showing thumbnails when the store turns them off', async () => {
    scriptShell({ get_thumbnail: () => '/cache/a.png' });
    act(() => useAppStore.setState({ iconTheme: 'default', showThumbnails: true }));
    draw(<FileIcon file={entry('/p/a.webp', 'webp')} size={64} />);
    await flush();
    expect(host.querySelector('img')).not.toBeNull();
    act(() => useAppStore.setState({ showThumbnails: false }));
    expect(host.querySelector('img')).toBeNull();
  });
});
