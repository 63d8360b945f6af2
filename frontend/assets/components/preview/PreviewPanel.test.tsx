import { act } from 'react';
import { useAppStore } from '../../store';
import { fileEntry, folderEntry, gate } from '../../store/testSupport';
import { PreviewPanel } from './PreviewPanel';
import { flush, mount, resetStore, scriptShell, unmount, type Handler } from '../shared/testPage';
import { captureVideoFrames } from './videoFrames';

vi.mock('./videoFrames', () => ({ captureVideoFrames: vi.fn() }));

let page: HTMLDivElement;

async function show(handlers: Record<string, Handler>, entry = fileEntry('/d/a.txt')) {
  const calls = scriptShell(handlers);
  resetStore();
  useAppStore.setState({ selectedFiles: [entry] });
  page = await mount(<PreviewPanel />);
  await flush();
  return calls;
}

const select = async (entry: ReturnType<typeof fileEntry>) => {
  act(() => useAppStore.setState({ selectedFiles: [entry] }));
  await flush();
};

afterEach(() => {
  unmount();
  vi.useRealTimers();
});

describe('text, PDF and image previews', () => {
  it('asks for the first 5000 bytes of a text file and shows them', async () => {
    const calls = await show({ get_file_content_preview: () => 'hello' });
    expect(calls.find((c) => c.name === 'get_file_content_preview')!.args).toEqual({ path: '/d/a.txt', maxBytes: 5000 });
    expect(page.querySelector('.preview-text')!.textContent).toBe('hello');
  });

  it.each([
    ['text', '/d/a.txt', { get_file_content_preview: () => Promise.reject('denied') }],
    ['PDF', '/d/b.pdf', { get_pdf_preview: () => Promise.reject('broken') }],
  ])('shows the read error for an unreadable %s file', async (_, path, handlers) => {
    await show(handlers, fileEntry(path));
    expect(page.querySelector('.preview-text')!.textContent).toBe('Не удалось прочитать файл');
  });

  it('shows the loading line while the PDF text is read, then the text with its line breaks', async () => {
    const answer = gate<string>();
    await show({ get_pdf_preview: () => answer.promise }, fileEntry('/d/b.pdf'));
    expect(page.textContent).toContain('Загрузка');
    answer.resolve('line 1\nline 2');
    await flush();
    expect(page.querySelector('pre.preview-text')!.textContent).toBe('line 1\nline 2');
    expect(page.textContent).not.toContain('Загрузка');
  });

  it('shows an image, and nothing at all when it cannot be read', async () => {
    const calls = await show({ get_image_preview_base64: () => 'data:image/png;base64,AAAA' }, fileEntry('/d/PHOTO.JPG'));
    expect(calls.find((c) => c.name === 'get_image_preview_base64')!.args).toEqual({ path: '/d/PHOTO.JPG', maxBytes: 10_000_000 });
    expect(page.querySelector<HTMLImageElement>('.preview-image')!.src).toBe('data:image/png;base64,AAAA');
    unmount();
    await show({ get_image_preview_base64: () => Promise.reject('too big') }, fileEntry('/d/big.png'));
    expect(page.querySelector('.preview-image')).toBeNull();
    expect(page.textContent).not.toContain('Не удалось');
  });

  it('drops the answer for an item that is no longer shown', async () => {
    const first = gate<string>();
    await show({ get_file_content_preview: (args) => (args.path === '/d/a.txt' ? first.promise : 'second') });
    await select(fileEntry('/d/b.txt'));
    first.resolve('first');
    await flush();
    expect(page.querySelector('.preview-text')!.textContent).toBe('second');
  });

  it('shows properties of a folder without a content preview', async () => {
    const calls = await show({}, { ...folderEntry('/d/sub'), modified: '01.02.2026 10:00', readonly: true });
    expect(calls.filter((c) => c.name.startsWith('get_'))).toEqual([]);
    const rows = [...page.querySelectorAll('.preview-info-row')].map((row) => row.textContent);
    expect(rows).toEqual(['ТипПапка', 'Изменён01.02.2026 10:00', 'Создан', 'АтрибутыТолько чтение']);
  });
});

describe('video previews', () => {
  it('shows only the frames of the video selected last', async () => {
    const first = gate<string[]>();
    vi.mocked(captureVideoFrames).mockImplementation((path) => (path === '/d/one.mp4' ? first.promise : Promise.resolve(['data:two'])));
    await show({}, fileEntry('/d/one.mp4'));
    await select(fileEntry('/d/two.mp4'));
    first.resolve(['data:one-a', 'data:one-b']);
    await flush();
    expect([...page.querySelectorAll<HTMLImageElement>('.preview-video-frame')].map((img) => img.getAttribute('src'))).toEqual(['data:two']);
  });

  it('shows the read error for a video without frames', async () => {
    vi.mocked(captureVideoFrames).mockResolvedValue([]);
    await show({}, fileEntry('/d/broken.mkv'));
    expect(page.querySelector('em')!.textContent).toBe('Не удалось прочитать файл');
    expect(page.querySelector('.preview-video-cycle')).toBeNull();
  });

  it('cycles through several frames and marks the one shown', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    vi.mocked(captureVideoFrames).mockResolvedValue(['data:a', 'data:b', 'data:c']);
    await show({}, fileEntry('/d/clip.mp4'));
    const shown = () => page.querySelector('.preview-video-frame')!.getAttribute('src');
    expect(shown()).toBe('data:a');
    act(() => vi.advanceTimersByTime(1500));
    expect(shown()).toBe('data:b');
    expect([...page.querySelectorAll('.preview-video-dot')].map((dot) => dot.classList.contains('active'))).toEqual([false, true, false]);
    act(() => vi.advanceTimersByTime(3000));
    expect(shown()).toBe('data:a');
  });
});
