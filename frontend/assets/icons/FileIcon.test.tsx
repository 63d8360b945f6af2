import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { useAppStore } from '../store';
import { FileIcon, FileIconView } from './FileIcon';
import type { IconEntry } from './file_kind';
import type { IconLook } from './icon_look';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;

beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

function draw(element: React.ReactElement) {
  act(() => root.render(element));
  return host.querySelector('.file-icon') as HTMLElement;
}

const LOOK: IconLook = { iconTheme: 'default', theme: 'dark-default', showThumbnails: true };
const entry = (path: string, extension: string, is_dir = false): IconEntry => ({ path, extension, is_dir });

describe('FileIconView thumbnails', () => {
  it.each<[string, IconEntry, number, Partial<IconLook>, boolean]>([
    ['a picture at 28', entry('/p/photo.JPG', 'JPG'), 28, {}, true],
    ['a picture at 16', entry('/p/photo.jpg', 'jpg'), 16, {}, false],
    ['a jfif picture, of kind "file"', entry('/p/a.jfif', 'jfif'), 32, {}, true],
    ['a tiff picture, which the view cannot draw', entry('/p/a.tiff', 'tiff'), 32, {}, false],
    ['a folder named like a picture', entry('/p/x.png', 'png', true), 40, {}, false],
    ['a picture without a path', entry('', 'png'), 40, {}, false],
    ['a picture with thumbnails off', entry('/p/a.png', 'png'), 40, { showThumbnails: false }, false],
  ])('%s', (_case, file, size, look, thumbnail) => {
    const icon = draw(<FileIconView file={file} size={size} look={{ ...LOOK, ...look }} />);
    expect(icon.classList.contains('thumb')).toBe(thumbnail);
    expect(icon.querySelector('img') !== null).toBe(thumbnail);
    expect(icon.querySelector('svg') !== null).toBe(!thumbnail);
    expect(icon.style.width).toBe(`${size}px`);
    expect(icon.style.height).toBe(`${size}px`);
  });

  it('loads the picture lazily through the asset protocol and keeps it from being dragged', () => {
    const img = draw(<FileIconView file={entry('/home/u/a b.png', 'png')} size={48} look={LOOK} />).querySelector('img')!;
    expect(img.getAttribute('src')).toBe('asset://localhost/%2Fhome%2Fu%2Fa%20b.png');
    expect(img.getAttribute('loading')).toBe('lazy');
    expect(img.getAttribute('decoding')).toBe('async');
    expect(img.getAttribute('draggable')).toBe('false');
  });

  it('shows the kind icon for a picture that fails to load, and tries again for another path', () => {
    const view = (path: string) => <FileIconView file={entry(path, 'png')} size={48} look={LOOK} />;
    draw(view('/p/broken.png'));
    act(() => { host.querySelector('img')!.dispatchEvent(new Event('error')); });
    expect(host.querySelector('img')).toBeNull();
    expect(host.querySelector('.file-icon:not(.thumb) svg')).not.toBeNull();

    draw(view('/p/broken.png'));
    expect(host.querySelector('img')).toBeNull();

    draw(view('/p/fine.png'));
    expect(host.querySelector('img')?.getAttribute('src')).toBe('asset://localhost/%2Fp%2Ffine.png');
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

  it('stops showing thumbnails when the store turns them off', () => {
    act(() => useAppStore.setState({ iconTheme: 'default', showThumbnails: true }));
    draw(<FileIcon file={entry('/p/a.webp', 'webp')} size={64} />);
    expect(host.querySelector('img')).not.toBeNull();
    act(() => useAppStore.setState({ showThumbnails: false }));
    expect(host.querySelector('img')).toBeNull();
  });
});
