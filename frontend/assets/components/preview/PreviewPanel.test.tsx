import { act } from 'react';
import { useAppStore } from '../../store';
import { fileEntry, folderEntry, gate, scriptShell, type Handler } from '../../store/testSupport';
import { PreviewPanel } from './PreviewPanel';
import { flush, mount, resetStore, unmountAll } from '../shared/testSupport';
import { captureVideoFrames, MissingDecoder } from './videoFrames';

vi.mock('./videoFrames', async (importOriginal) => ({ ...(await importOriginal<typeof import('./videoFrames')>()), captureVideoFrames: vi.fn() }));

let page: HTMLDivElement;

const textPreview = (text: string, encoding = 'UTF-8') => ({ is_text: true, encoding, text });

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
  unmountAll();
  vi.useRealTimers();
});

describe('text, PDF and image previews', () => {
  it('asks for the first 5000 bytes of a text file and shows them with the encoding they were read in', async () => {
    const calls = await show({ get_file_content_preview: () => textPreview('привет', 'windows-1251') });
    expect(calls.find((c) => c.name === 'get_file_content_preview')!.args).toEqual({ path: '/d/a.txt', maxBytes: 5000 });
    expect(page.querySelector('.preview-text')!.textContent).toBe('привет');
    const rows = [...page.querySelectorAll('.preview-info-row')].map((row) => row.textContent);
    expect(rows).toContain('Кодировкаwindows-1251');
  });

  it('says so when a file is no text', async () => {
    await show({ get_file_content_preview: () => ({ is_text: false, encoding: '', text: '' }) });
    expect(page.querySelector('.preview-text')!.textContent).toBe('Это не текстовый файл');
    expect(page.textContent).not.toContain('Кодировка');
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

  it('shows an image, and says so when it cannot be read', async () => {
    const calls = await show({ get_image_preview_base64: () => 'data:image/png;base64,AAAA' }, fileEntry('/d/PHOTO.JPG'));
    expect(calls.find((c) => c.name === 'get_image_preview_base64')!.args).toEqual({ path: '/d/PHOTO.JPG', maxBytes: 10_000_000 });
    expect(page.querySelector<HTMLImageElement>('.preview-image')!.src).toBe('data:image/png;base64,AAAA');
    unmountAll();
    await show({ get_image_preview_base64: () => Promise.reject('too big') }, fileEntry('/d/big.png'));
    expect(page.querySelector('.preview-image')).toBeNull();
    expect(page.querySelector('em')!.textContent).toBe('Не удалось показать изображение');
  });

  it('shows the next image after one the web view could not draw', async () => {
    await show({ get_image_preview_base64: (args) => `data:image/png;base64,${args.path === '/d/broken.png' ? 'AA' : 'BB'}` }, fileEntry('/d/broken.png'));
    act(() => {
      page.querySelector('.preview-image')!.dispatchEvent(new Event('error'));
    });
    expect(page.querySelector('.preview-image')).toBeNull();
    expect(page.querySelector('em')!.textContent).toBe('Не удалось показать изображение');
    await select(fileEntry('/d/good.png'));
    const next = page.querySelector<HTMLImageElement>('.preview-image')!;
    expect(next.getAttribute('src')).toBe('data:image/png;base64,BB');
    expect(next.style.display).not.toBe('none');
    expect(page.querySelector('em')).toBeNull();
  });

  it('drops the answer for an item that is no longer shown', async () => {
    const first = gate<ReturnType<typeof textPreview>>();
    await show({ get_file_content_preview: (args) => (args.path === '/d/a.txt' ? first.promise : textPreview('second')) });
    await select(fileEntry('/d/b.txt'));
    first.resolve(textPreview('first'));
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

  it.each([
    ['a missing decoder', new MissingDecoder('video/mp4; codecs="avc1.42E01E, mp4a.40.2"'), 'Это видео нельзя воспроизвести: не установлен декодер для его формата'],
    ['any other failure', new Error('no stream'), 'Не удалось прочитать файл'],
  ])('tells %s from a file it cannot read', async (_, reason, message) => {
    vi.mocked(captureVideoFrames).mockRejectedValue(reason);
    await show({}, fileEntry('/d/clip.mp4'));
    expect(page.querySelector('em')!.textContent).toBe(message);
    // The next video starts afresh.
    vi.mocked(captureVideoFrames).mockResolvedValue([]);
    await select(fileEntry('/d/broken.mp4'));
    expect(page.querySelector('em')!.textContent).toBe('Не удалось прочитать файл');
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
