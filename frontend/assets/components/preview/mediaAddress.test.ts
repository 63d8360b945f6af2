afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

async function freshModule() {
  return import('./mediaAddress');
}

describe('where a video streams from', () => {
  it('prefixes the encoded path with the base the shell tells, asking once', async () => {
    const fetchBase = vi.fn(async () => new Response('http://127.0.0.1:4000/abc/'));
    vi.stubGlobal('fetch', fetchBase);
    const { mediaStreamUrl } = await freshModule();
    expect(await mediaStreamUrl('/home/u/My clip#1.mp4')).toBe('http://127.0.0.1:4000/abc/%2Fhome%2Fu%2FMy%20clip%231.mp4');
    expect(await mediaStreamUrl('/v.webm')).toBe('http://127.0.0.1:4000/abc/%2Fv.webm');
    expect(fetchBase).toHaveBeenCalledTimes(1);
    expect(fetchBase).toHaveBeenCalledWith('asset://localhost/media-base');
  });

  it.each([
    ['a refusal', async () => new Response('', { status: 404 })],
    ['an empty answer', async () => new Response('')],
    ['a failed request', async () => Promise.reject(new TypeError('unsupported scheme'))],
  ])('falls back to the asset address after %s', async (_what, answer) => {
    vi.stubGlobal('fetch', vi.fn(answer));
    const { mediaStreamUrl } = await freshModule();
    expect(await mediaStreamUrl('/a b.webm')).toBe('asset://localhost/%2Fa%20b.webm');
  });

  it('asks again after a failed ask, and keeps the first good answer', async () => {
    const answers = [
      () => Promise.reject(new TypeError('not yet served')),
      async () => new Response('', { status: 404 }),
      async () => new Response('http://127.0.0.1:4000/abc/'),
    ];
    const fetchBase = vi.fn(() => answers[fetchBase.mock.calls.length - 1]());
    vi.stubGlobal('fetch', fetchBase);
    const { mediaStreamUrl } = await freshModule();
    const urls = [];
    for (let i = 0; i < 4; i += 1) urls.push(await mediaStreamUrl('/v.webm'));
    expect(urls).toEqual([
      'asset://localhost/%2Fv.webm',
      'asset://localhost/%2Fv.webm',
      'http://127.0.0.1:4000/abc/%2Fv.webm',
      'http://127.0.0.1:4000/abc/%2Fv.webm',
    ]);
    expect(fetchBase).toHaveBeenCalledTimes(3);
  });
});
