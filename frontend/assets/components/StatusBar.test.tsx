import { act } from 'react';
import { vi } from 'vitest';
import * as bridge from '../bridge';
import type { FileOpState } from '../store';
import { useAppStore } from '../store';
import { fileEntry, folderEntry, gate } from '../store/testSupport';
import { StatusBar, operationLabel, progressPercent } from './StatusBar';
import { mount, mouse, storeShowing, unmountAll } from './testSupport';
import { translate, TRANSLATIONS } from '../i18n';

vi.mock('../bridge', () => ({
  invokeCommand: vi.fn(async () => null),
  listenEvent: vi.fn(async () => () => undefined),
  windowLabel: () => 'main',
}));

afterEach(unmountAll);

const t = (key: string) => translate(TRANSLATIONS, 'ru', key);
const op = (change: Partial<FileOpState>): FileOpState => ({
  opId: 'op-1', isMove: false, current: 'a.bin', files_done: 3, files_total: 10, bytes_done: 0, bytes_total: 0, ...change,
});

describe('the running operation', () => {
  it.each([
    ['a copy', op({}), 'Копирование: a.bin (3/10)'],
    ['a move before its totals', op({ isMove: true, current: '', files_total: 0 }), 'Перемещение: …'],
    ['packing', op({ isArchive: true }), 'Архивация: a.bin'],
    ['a download', op({ isDownload: true }), 'Загрузка: a.bin'],
  ])('%s', (_, given, label) => {
    expect(operationLabel(given, t)).toBe(label);
  });

  it.each([
    [0, 0, 0],
    [50, 200, 25],
    [300, 200, 100],
  ])('%d of %d bytes fill %d percent', (done, total, percent) => {
    expect(progressPercent(op({ bytes_done: done, bytes_total: total }))).toBe(percent);
  });
});

describe('StatusBar', () => {
  const text = (container: Element, id: string) => container.querySelector(`[data-testid="${id}"]`)!.textContent;

  it('counts every listed item, sums only files, and shows the selection', async () => {
    const listing = [folderEntry('/d/sub'), fileEntry('/d/a.png', { size: 1024 }), fileEntry('/d/b.txt', { size: 512 })];
    storeShowing('/d', listing, { filter: 'images', selectedFiles: [listing[0], listing[2]] });
    const { container } = await mount(<StatusBar />);
    expect(text(container, 'status-items')).toBe('3 элем. | 1.5 КБ');
    expect(text(container, 'status-selected')).toBe('выбрано: 2 | 512 Б');
  });

  it('shows no size while the folder holds only folders', async () => {
    storeShowing('/d', [folderEntry('/d/a')]);
    const { container } = await mount(<StatusBar />);
    expect(text(container, 'status-items')).toBe('1 элем.');
  });

  it('computes the folder size once for two quick clicks and forgets it on another folder', async () => {
    storeShowing('/d', []);
    const size = gate<number>();
    vi.mocked(bridge.invokeCommand).mockReset().mockImplementation(async () => size.promise);
    const { container } = await mount(<StatusBar />);
    const calc = () => container.querySelector('.status-bar-calc')!;
    mouse(calc(), 'click');
    mouse(calc(), 'click');
    expect(calc().textContent).toBe('Подсчёт…');
    await act(async () => size.resolve(2048));
    expect(container.querySelector('.status-bar-center')!.textContent).toBe('Размер папки: 2.0 КБ');
    expect(vi.mocked(bridge.invokeCommand)).toHaveBeenCalledTimes(1);
    const tab = useAppStore.getState().tabs[0];
    act(() => useAppStore.setState({ tabs: [{ ...tab, path: '/e' }] }));
    expect(calc().textContent).toBe('Размер папки: Посчитать');
  });

  it('cancels the running operation from its button', async () => {
    storeShowing('/d', [], { fileOp: op({ bytes_done: 1, bytes_total: 4 }) });
    const cancelTransfer = vi.fn();
    useAppStore.setState({ cancelTransfer });
    const { container } = await mount(<StatusBar />);
    expect((container.querySelector('.status-progress-fill') as HTMLElement).style.width).toBe('25%');
    mouse(container.querySelector('.status-progress-cancel')!, 'click');
    expect(cancelTransfer).toHaveBeenCalled();
  });
});
