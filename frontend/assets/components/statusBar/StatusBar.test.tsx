import { act } from 'react';
import { vi } from 'vitest';
import { useAppStore } from '../../store';
import { fileEntry, fileOp, folderEntry, gate, scriptShell } from '../../store/testSupport';
import { StatusBar, progressPercent } from './StatusBar';
import { mount, mouse, storeShowing, unmountAll } from '../shared/testSupport';
import { translate, TRANSLATIONS } from '../../i18n';

beforeEach(() => scriptShell());
afterEach(unmountAll);

describe('the running operation', () => {
  it.each([
    ['a copy', fileOp(), 'Копирование: a.bin (3/10)'],
    ['a move before its totals', fileOp({ isMove: true, current: '', files_total: 0 }), 'Перемещение: …'],
    ['packing', fileOp({ isArchive: true }), 'Архивация: a.bin'],
    ['a download', fileOp({ isDownload: true }), 'Загрузка: a.bin'],
  ])('%s', async (_, given, label) => {
    storeShowing('/d', [], { fileOp: given });
    const container = await mount(<StatusBar />);
    expect(container.querySelector('.status-progress-label')!.textContent).toBe(label);
  });

  it.each([
    [0, 0, 0],
    [50, 200, 25],
    [300, 200, 100],
  ])('%d of %d bytes fill %d percent', (done, total, percent) => {
    expect(progressPercent(fileOp({ bytes_done: done, bytes_total: total }))).toBe(percent);
  });
});

describe('StatusBar', () => {
  const text = (container: Element, id: string) => container.querySelector(`[data-testid="${id}"]`)!.textContent;

  it('counts every listed item, sums only files, and shows the selection', async () => {
    const listing = [folderEntry('/d/sub'), fileEntry('/d/a.png', { size: 1024 }), fileEntry('/d/b.txt', { size: 512 })];
    storeShowing('/d', listing, { filter: 'images', selectedFiles: [listing[0], listing[2]] });
    const container = await mount(<StatusBar />);
    expect(text(container, 'status-items')).toBe('3 элем. | 1.5 КБ');
    expect(text(container, 'status-selected')).toBe('выбрано: 2 | 512 Б');
  });

  it.each([
    ['en', false, '1 items (search)'],
    ['en', true, '1 items (search) — list cut, showing the first: 200'],
    ['ru', true, '1 элем. (search) — список обрезан, показаны первые: 200'],
  ])('in %s tells a search cut at its limit (%s) from a full one', async (language, limitReached, items) => {
    storeShowing('/d', [], { language, searchResults: [folderEntry('/d/hit')], searchLimitReached: limitReached });
    const container = await mount(<StatusBar />);
    expect(text(container, 'status-items')).toBe(items);
  });

  it('shows no size while the folder holds only folders', async () => {
    storeShowing('/d', [folderEntry('/d/a')]);
    const container = await mount(<StatusBar />);
    expect(text(container, 'status-items')).toBe('1 элем.');
  });

  it('computes the folder size once for two quick clicks and forgets it on another folder', async () => {
    storeShowing('/d', []);
    const size = gate<number>();
    const calls = scriptShell({ calculate_dir_size: () => size.promise });
    const container = await mount(<StatusBar />);
    const calc = () => container.querySelector('.status-bar-calc')!;
    mouse(calc(), 'click');
    mouse(calc(), 'click');
    expect(calc().textContent).toBe('Подсчёт…');
    await act(async () => size.resolve(2048));
    expect(container.querySelector('.status-bar-center')!.textContent).toBe('Размер папки: 2.0 КБ');
    expect(calls).toHaveLength(1);
    const tab = useAppStore.getState().tabs[0];
    act(() => useAppStore.setState({ tabs: [{ ...tab, path: '/e' }] }));
    expect(calc().textContent).toBe('Размер папки: Посчитать');
  });

  it('cancels the running operation from its button', async () => {
    storeShowing('/d', [], { fileOp: fileOp({ bytes_done: 1, bytes_total: 4 }) });
    const cancelTransfer = vi.fn();
    useAppStore.setState({ cancelTransfer });
    const container = await mount(<StatusBar />);
    expect((container.querySelector('.status-progress-fill') as HTMLElement).style.width).toBe('25%');
    mouse(container.querySelector('.status-progress-cancel')!, 'click');
    expect(cancelTransfer).toHaveBeenCalled();
  });
});

// The direction the browser gives an element with dir="auto": that of the first strong letter of its
// text, looking past <bdi> pieces and elements with a direction of their own.
function autoDirection(element: Element): 'ltr' | 'rtl' {
  return firstStrong(element) ?? 'ltr';
}

function firstStrong(element: Element): 'ltr' | 'rtl' | null {
  for (const node of element.childNodes) {
    const direction =
      node instanceof Element
        ? node.tagName === 'BDI' || node.hasAttribute('dir')
          ? null
          : firstStrong(node)
        : strongDirection(node.textContent ?? '');
    if (direction) return direction;
  }
  return null;
}

function strongDirection(text: string): 'ltr' | 'rtl' | null {
  const letter = text.match(/\p{L}/u)?.[0];
  if (letter === undefined) return null;
  return /[\p{Script=Arabic}\p{Script=Hebrew}]/u.test(letter) ? 'rtl' : 'ltr';
}

// The text of an element outside its <bdi> pieces.
function looseText(element: Element): string {
  return [...element.childNodes]
    .map((node) => (node instanceof Element ? (node.tagName === 'BDI' ? '' : looseText(node)) : (node.textContent ?? '')))
    .join('');
}

describe('the status texts in a right-to-left language', () => {
  const listing = [fileEntry('/d/a.png', { size: 1024 }), fileEntry('/d/b.txt', { size: 512 })];
  const parts = (container: Element) => ({
    items: container.querySelector('[data-testid="status-items"]')!,
    selected: container.querySelector('[data-testid="status-selected"]')!,
    centre: container.querySelector('.status-bar-center > [dir], .status-progress-label')!,
  });
  const pieces = (element: Element) => [...element.querySelectorAll('bdi')].map((bdi) => bdi.textContent);

  it.each([
    ['ar', 'rtl'],
    ['ru', 'ltr'],
    ['en', 'ltr'],
  ])('keep every number, size and name apart from the words in %s, and run as the words do', async (language, direction) => {
    storeShowing('/d', [], {
      language,
      searchResults: listing,
      selectedFiles: [listing[1]],
      fileOp: fileOp({ current: '/d/a.bin' }),
    });
    const container = await mount(<StatusBar />);
    const { items, selected, centre } = parts(container);
    expect(pieces(items)).toEqual(['2', '(search)', '1.5 КБ']);
    expect(pieces(selected)).toEqual(['1', '512 Б']);
    expect(pieces(centre)).toEqual(['/d/a.bin', '(3/10)']);
    for (const part of [items, selected, centre]) {
      expect(part.getAttribute('dir')).toBe('auto');
      expect(looseText(part)).not.toMatch(/[\d/()Б]/u);
      expect(autoDirection(part)).toBe(direction);
    }
  });

  it('isolate the computed folder size', async () => {
    storeShowing('/d', [], { language: 'ar' });
    scriptShell({ calculate_dir_size: () => 2048 });
    const container = await mount(<StatusBar />);
    expect(autoDirection(container.querySelector('.status-bar-calc')!)).toBe('rtl');
    await act(async () => mouse(container.querySelector('.status-bar-calc')!, 'click'));
    const centre = container.querySelector('.status-bar-center > [dir]')!;
    expect(pieces(centre)).toEqual(['2.0 КБ']);
    expect(autoDirection(centre)).toBe('rtl');
    expect(centre.textContent).toBe(`${translate(TRANSLATIONS, 'ar', 'status.folderSize')}: 2.0 КБ`);
  });
});
