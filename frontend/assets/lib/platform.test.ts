import { markPlatform } from './platform';

describe('the mark of the system', () => {
  it.each([
    ['a Windows web view', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0', 'windows'],
    ['WebKitGTK on Linux', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.0 Safari/605.1.15', undefined],
  ])('%s', (_, userAgent, mark) => {
    const root = document.createElement('html');
    markPlatform(root, userAgent);
    expect(root.dataset.platform).toBe(mark);
  });
});
