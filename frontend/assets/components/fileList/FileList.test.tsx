import { act } from 'react';
import { vi } from 'vitest';
import { useAppStore } from '../../store';
import { fileEntry, folderEntry, gate, scriptShell } from '../../store/testSupport';
import { FileView } from './FileView';
import { files, giveSize, key, mount, mouse, storeShowing, unmountAll } from '../shared/testSupport';

// Every drawing of an item draws its icon once: counting icons counts item drawings.
const iconDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock('../../icons/FileIcon', () => ({
  FileIcon: () => {
    iconDraws.count += 1;
    return null;
  },
}));

let restoreSize: () => void;
beforeEach(() => {
  scriptShell();
  restoreSize = giveSize('.file-area', 800, 600);
  iconDraws.count = 0;
});
afterEach(() => {
  unmountAll();
  restoreSize();
});

const rows = (container: Element) => [...container.querySelectorAll<HTMLElement>('[data-testid="entry"]')];
const row = (container: Element, path: string) => container.querySelector<HTMLElement>(`[data-file-path="${path}"]`)!;
const selectedNames = () => useAppStore.getState().selectedFiles.map((entry) => entry.name);

// Building and sorting the big listing is slow under a loaded test runner, not in the page.
describe('a folder of 100,000 entries', { timeout: 60000 }, () => {
  it('draws only the rows in sight and redraws only the rows whose selection changed', async () => {
    const listing = files(100000);
    storeShowing('/d', listing);
    const container = await mount(<FileView />);
    const drawn = rows(container).length;
    expect(drawn).toBeGreaterThan(600 / 28);
    expect(drawn).toBeLessThan(60);

    iconDraws.count = 0;
    mouse(rows(container)[3], 'click');
    expect(iconDraws.count).toBe(1);
    mouse(rows(container)[5], 'click');
    expect(iconDraws.count).toBe(3);
    expect(rows(container).filter((element) => element.classList.contains('selected'))).toHaveLength(1);

    iconDraws.count = 0;
    act(() => useAppStore.getState().selectAll());
    expect(useAppStore.getState().selectedFiles).toHaveLength(100000);
    expect(iconDraws.count).toBe(drawn - 1);
  });

  it('draws the rows at the scroll offset', async () => {
    storeShowing('/d', files(100000));
    const container = await mount(<FileView />);
    const area = container.querySelector('.file-area')!;
    act(() => {
      area.scrollTop = 28 * 50000;
      area.dispatchEvent(new Event('scroll'));
    });
    const names = rows(container).map((element) => element.dataset.path);
    expect(names).toContain('/d/file-050000.txt');
    expect(names).not.toContain('/d/file-000000.txt');
    expect(names.length).toBeLessThan(60);
  });

  it('draws the rows of the last offset when scrolled away and back before a redraw', async () => {
    storeShowing('/d', files(100000));
    const container = await mount(<FileView />);
    const area = container.querySelector('.file-area')!;
    act(() => {
      for (const offset of [28 * 50000, 0]) {
        area.scrollTop = offset;
        area.dispatchEvent(new Event('scroll'));
      }
    });
    const names = rows(container).map((element) => element.dataset.path);
    expect(names).toContain('/d/file-000000.txt');
    expect(names).not.toContain('/d/file-050000.txt');
  });

  it('reuses rows for the entries scrolled in without carrying over their text or selection', async () => {
    storeShowing('/d', files(100000));
    const container = await mount(<FileView />);
    const area = container.querySelector('.file-area')!;
    const scrollTo = (offset: number) =>
      act(() => {
        area.scrollTop = offset;
        area.dispatchEvent(new Event('scroll'));
      });
    mouse(row(container, '/d/file-000003.txt'), 'click');
    for (const offset of [28 * 7, 28 * 1000, 28 * 1003, 0]) {
      scrollTo(offset);
      for (const element of rows(container)) {
        expect(element.querySelector('.file-name')!.textContent).toBe(element.dataset.path!.slice('/d/'.length));
        expect(element.classList.contains('selected')).toBe(element.dataset.path === '/d/file-000003.txt');
      }
    }
    expect(row(container, '/d/file-000003.txt').classList.contains('selected')).toBe(true);
  });
});

describe('selecting with the mouse and the keys', () => {
  const listing = ['a', 'b', 'c', 'd', 'e', 'f'].map((name) => fileEntry(`/d/${name}.txt`));

  async function shownList(change = {}) {
    storeShowing('/d', listing, change);
    return mount(<FileView />);
  }

  it('selects alone, toggles with Ctrl and extends with Shift from the anchor', async () => {
    const container = await shownList();
    mouse(row(container, '/d/b.txt'), 'click');
    mouse(row(container, '/d/d.txt'), 'click', { ctrlKey: true });
    expect(selectedNames()).toEqual(['b.txt', 'd.txt']);
    mouse(row(container, '/d/f.txt'), 'click', { shiftKey: true });
    expect(selectedNames()).toEqual(['d.txt', 'e.txt', 'f.txt']);
    mouse(container.querySelector('.file-area')!, 'click');
    expect(selectedNames()).toEqual([]);
  });

  it('extends by Shift+ArrowDown and jumps with Home and End', async () => {
    const container = await shownList();
    mouse(row(container, '/d/b.txt'), 'click');
    for (let i = 0; i < 3; i += 1) key(window, { key: 'ArrowDown', shiftKey: true });
    expect(selectedNames()).toEqual(['b.txt', 'c.txt', 'd.txt', 'e.txt']);
    key(window, { key: 'Home', shiftKey: true });
    expect(selectedNames()).toEqual(['a.txt', 'b.txt']);
    key(window, { key: 'End' });
    expect(selectedNames()).toEqual(['f.txt']);
  });

  it('leaves keys typed into a field and keys with Ctrl alone', async () => {
    await shownList();
    const field = document.body.appendChild(document.createElement('input'));
    expect(key(field, { key: 'ArrowDown' }).defaultPrevented).toBe(false);
    expect(key(window, { key: 'ArrowDown', ctrlKey: true }).defaultPrevented).toBe(false);
    expect(selectedNames()).toEqual([]);
    field.remove();
  });

  it('opens on one click in the single-click mode, unless a modifier is held', async () => {
    const container = await shownList({ clickToOpen: 'single' });
    const openFile = vi.spyOn(useAppStore.getState(), 'openFile').mockResolvedValue();
    useAppStore.setState({ openFile });
    mouse(row(container, '/d/c.txt'), 'click');
    expect(openFile).toHaveBeenCalledWith(listing[2]);
    mouse(row(container, '/d/d.txt'), 'click', { ctrlKey: true });
    expect(selectedNames()).toEqual(['d.txt']);
  });

  it('selects an unselected item alone before its menu opens, and keeps a selection it is part of', async () => {
    const container = await shownList();
    mouse(row(container, '/d/a.txt'), 'click');
    mouse(row(container, '/d/b.txt'), 'click', { ctrlKey: true });
    mouse(row(container, '/d/b.txt'), 'contextmenu', { clientX: 5, clientY: 6 });
    expect(selectedNames()).toEqual(['a.txt', 'b.txt']);
    mouse(row(container, '/d/e.txt'), 'contextmenu', { clientX: 5, clientY: 6 });
    expect(selectedNames()).toEqual(['e.txt']);
    expect(useAppStore.getState().contextMenu).toEqual({ x: 5, y: 6, file: listing[4] });
  });

  it('opens an item on a double click, and the folder\'s menu on the background', async () => {
    const container = await shownList();
    const openFile = vi.fn(async () => undefined);
    useAppStore.setState({ openFile });
    mouse(row(container, '/d/c.txt'), 'dblclick');
    expect(openFile.mock.calls).toEqual([[listing[2]]]);
    mouse(container.querySelector('.file-area')!, 'contextmenu', { clientX: 7, clientY: 8 });
    expect(useAppStore.getState().contextMenu).toEqual({ x: 7, y: 8, file: null });
  });

  it('finds items by typing', async () => {
    storeShowing('/d', ['alpha', 'beta', 'bravo', 'rock', 'report'].map((name) => folderEntry(`/d/${name}`)));
    await mount(<FileView />);
    const now = vi.spyOn(Date, 'now').mockReturnValue(1000);
    key(window, { key: 'b' });
    key(window, { key: 'b' });
    expect(selectedNames()).toEqual(['bravo']);
    key(window, { key: 'r' });
    expect(selectedNames()).toEqual(['bravo']);
    now.mockReturnValue(2000);
    key(window, { key: 'r' });
    key(window, { key: 'e' });
    expect(selectedNames()).toEqual(['report']);
    now.mockRestore();
  });
});

describe('the rubber band', () => {
  it('selects the rows it covers and keeps the selection through the click that ends it', async () => {
    storeShowing('/d', files(10));
    const container = await mount(<FileView />);
    const area = container.querySelector('.file-area')!;
    mouse(area, 'mousedown', { clientX: 100, clientY: 35 });
    mouse(window as unknown as Element, 'mousemove', { clientX: 102, clientY: 37 });
    expect(container.querySelector('.rubber-band')).toBeNull();
    mouse(window as unknown as Element, 'mousemove', { clientX: 300, clientY: 30 + 28 * 2 + 10 });
    expect(container.querySelector('.rubber-band')).not.toBeNull();
    expect(selectedNames()).toEqual(['file-000000.txt', 'file-000001.txt', 'file-000002.txt']);
    mouse(window as unknown as Element, 'mouseup');
    mouse(area, 'click');
    expect(selectedNames()).toHaveLength(3);
  });
});

describe('renaming in place', () => {
  it.each([
    ['a new name', '/d/a.txt', '  b.txt  ', 'b.txt'],
    ['the same name', '/d/a.txt', 'a.txt', null],
    ['blanks only', '/d/a.txt', '   ', null],
    ['a name with blanks at its ends left as it was', '/d/  a  .txt ', '  a  .txt ', null],
  ])('with %s', async (_, path, typed, expected) => {
    const entry = fileEntry(path);
    storeShowing('/d', [entry]);
    const renameFile = vi.fn(async () => undefined);
    useAppStore.setState({ renameFile });
    const container = await mount(<FileView />);
    act(() => void window.dispatchEvent(new CustomEvent('start-rename', { detail: entry })));
    const input = container.querySelector<HTMLInputElement>('.file-name-input')!;
    input.value = typed;
    key(input, { key: 'Enter' });
    expect(renameFile.mock.calls).toEqual(expected === null ? [] : [[entry, expected]]);
    expect(container.querySelector('.file-name-input')).toBeNull();
  });

  it('commits the typed name when the list\'s background is pressed', async () => {
    const entry = fileEntry('/d/a.txt');
    storeShowing('/d', [entry]);
    const renameFile = vi.fn(async () => undefined);
    useAppStore.setState({ renameFile });
    const container = await mount(<FileView />);
    act(() => void window.dispatchEvent(new CustomEvent('start-rename', { detail: entry })));
    const input = container.querySelector<HTMLInputElement>('.file-name-input')!;
    act(() => input.focus());
    input.value = 'b.txt';
    mouse(container.querySelector('.file-area')!, 'mousedown', { clientX: 400, clientY: 500 });
    mouse(window as unknown as Element, 'mouseup');
    expect(renameFile.mock.calls).toEqual([[entry, 'b.txt']]);
    expect(container.querySelector('.file-name-input')).toBeNull();
  });

  it('keeps the typed text and its caret when the listing is read again meanwhile', async () => {
    const entry = fileEntry('/d/report.txt');
    storeShowing('/d', [entry]);
    const container = await mount(<FileView />);
    act(() => void window.dispatchEvent(new CustomEvent('start-rename', { detail: entry })));
    const input = container.querySelector<HTMLInputElement>('.file-name-input')!;
    await vi.waitFor(() => expect([input.selectionStart, input.selectionEnd]).toEqual([0, 6]));
    input.value = 'f.txt';
    input.setSelectionRange(1, 1);
    act(() => useAppStore.setState({ files: [{ ...entry }] }));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect([input.value, input.selectionStart, input.selectionEnd]).toEqual(['f.txt', 1, 1]);
  });

  it('keeps the field and the typed text when a row comes in above the one being renamed', async () => {
    const entry = fileEntry('/d/report.txt');
    storeShowing('/d', [entry, fileEntry('/d/z.txt')]);
    const container = await mount(<FileView />);
    act(() => void window.dispatchEvent(new CustomEvent('start-rename', { detail: entry })));
    const input = container.querySelector<HTMLInputElement>('.file-name-input')!;
    input.value = 'fin.txt';
    act(() => useAppStore.setState({ files: [fileEntry('/d/arrived.part'), { ...entry }, fileEntry('/d/z.txt')] }));
    expect(container.querySelector('.file-name-input')).toBe(input);
    expect(input.value).toBe('fin.txt');
    expect(input.closest('[data-file-path]')?.getAttribute('data-file-path')).toBe('/d/report.txt');
  });

  it('starts on F2 only with exactly one item selected', async () => {
    storeShowing('/d', files(3));
    const container = await mount(<FileView />);
    act(() => useAppStore.getState().selectAll());
    key(window, { key: 'F2' });
    expect(container.querySelector('.file-name-input')).toBeNull();
    mouse(rows(container)[1], 'click');
    key(window, { key: 'F2' });
    expect(container.querySelector('.file-name-input')).not.toBeNull();
  });
});

describe('what the main area shows', () => {
  it.each([
    ['the error', { error: 'Access denied (os error 5)' }, 'Access denied (os error 5)'],
    ['the empty folder', {}, 'Папка'],
    ['the running search', { searching: true, files: files(2) }, 'Подсчёт…'],
  ])('%s', async (_, change, text) => {
    storeShowing('/d', [], change);
    const container = await mount(<FileView />);
    expect(container.textContent).toBe(text);
  });

  it('shows search results in the order found, ignoring the filter and sort', async () => {
    const found = [fileEntry('/d/z.md'), fileEntry('/d/a.txt')];
    storeShowing('/d', files(3), { searchResults: found, filter: 'images' });
    const container = await mount(<FileView />);
    expect(rows(container).map((element) => element.dataset.path)).toEqual(['/d/z.md', '/d/a.txt']);
  });
});

describe('groups', () => {
  it('folds a group on a click of its header, and the keys still move through its items', async () => {
    const listing = [fileEntry('/d/a.pdf'), fileEntry('/d/b.txt'), fileEntry('/d/c.pdf')];
    storeShowing('/d', listing, { groupBy: 'type' });
    const container = await mount(<FileView />);
    const headers = () => [...container.querySelectorAll('.file-group-header')].map((header) => header.textContent);
    expect(headers()).toEqual(['›PDF 2', '›TXT 1']);
    mouse(container.querySelector('[data-group-header="PDF"]')!, 'click');
    expect(rows(container).map((element) => element.dataset.path)).toEqual(['/d/b.txt']);
    expect(container.querySelector('[data-group-header="PDF"] .file-group-chevron.collapsed')).not.toBeNull();
    key(window, { key: 'Home' });
    expect(selectedNames()).toEqual(['a.pdf']);
    mouse(container.querySelector('[data-group-header="PDF"]')!, 'click');
    expect(rows(container)).toHaveLength(3);
  });
});

describe('tiles', () => {
  let tileHeight = 0;
  const offsetHeight = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'offsetHeight')!;
  // jsdom lays nothing out: drawn tiles are as tall as the test says.
  beforeEach(() => {
    Object.defineProperty(HTMLElement.prototype, 'offsetHeight', {
      configurable: true,
      get(this: HTMLElement) {
        return this.classList.contains('file-tile') ? tileHeight : 0;
      },
    });
  });
  afterEach(() => Object.defineProperty(HTMLElement.prototype, 'offsetHeight', offsetHeight));

  it('are laid out at the height of the tallest one drawn, measured anew at another icon size', async () => {
    tileHeight = 300;
    storeShowing('/d', files(3), { viewMode: 'tiles', iconSize: 64 });
    const container = await mount(<FileView />);
    const lineHeight = () => container.querySelector<HTMLElement>('.file-grid')!.style.height;
    expect(lineHeight()).toBe('304px');
    tileHeight = 100;
    act(() => useAppStore.setState({ iconSize: 96 }));
    // Until a tile is taller, the estimate for the icon size: padding, gap and two lines of name.
    expect(lineHeight()).toBe(`${96 + 58 + 4}px`);
  });
});

describe('the folder\'s remembered offset', () => {
  afterEach(() => vi.useRealTimers());

  it('never takes back a place the keys moved the list to before it came due', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    storeShowing('/d', files(200));
    const container = await mount(<FileView />);
    mouse(row(container, '/d/file-000000.txt'), 'click');
    key(window, { key: 'End' });
    const area = container.querySelector('.file-area')!;
    const placed = area.scrollTop;
    expect(placed).toBeGreaterThan(0);
    act(() => void vi.advanceTimersByTime(1000));
    expect(area.scrollTop).toBe(placed);
    expect(selectedNames()).toEqual(['file-000199.txt']);
  });
});

describe('an item revealed from search results', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['details', 16],
    ['tiles', 64],
  ])('is scrolled into view in its long folder (%s), and the folder\'s remembered offset does not move it away', async (_, iconSize) => {
    const target = '/long/file-000900.txt';
    // The save after the folder's listing is held, so that the list draws the folder before the reveal.
    const saving = gate<void>();
    const saved = gate<null>();
    scriptShell({
      resolve_reveal_target: () => ({ dir: '/long', select: target }),
      read_directory: () => files(1000, '/long'),
      save_session: () => {
        saving.resolve();
        return saved.promise;
      },
    });
    const view = { iconSize, viewMode: iconSize > 31 ? ('tiles' as const) : ('details' as const), _sessionLoaded: true };
    storeShowing('/d', files(3), { searchResults: [fileEntry(target)], ...view });
    const container = await mount(<FileView />);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let revealing!: Promise<void>;
    await act(async () => {
      revealing = useAppStore.getState().revealPath(target);
      await saving.promise;
    });
    await act(async () => {
      saved.resolve(null);
      await revealing;
    });
    act(() => void vi.advanceTimersByTime(1000));
    const area = container.querySelector('.file-area')!;
    expect(area.scrollTop).toBeGreaterThan(0);
    expect(row(container, target).classList.contains('selected')).toBe(true);
    expect(useAppStore.getState().itemToReveal).toBeNull();
  });
});
