import { captureVideoFrames, MissingDecoder } from './videoFrames';

// A stand-in for the web view's video element: it "loads" on its own and answers seeks
// the way a test asks for, so that the order of events is the test's to choose.
class FakeVideo extends EventTarget {
  muted = false;
  crossOrigin: string | null = null;
  preload = '';
  duration = Number.NaN;
  videoWidth = 640;
  videoHeight = 360;
  seeks: number[] = [];
  released = false;
  // The formats the player has decoders for.
  decodes = ['video/mp4; codecs="avc1.42E01E, mp4a.40.2"', 'video/webm; codecs="vp8, vorbis"'];
  private source = '';

  constructor(private readonly behaviour: { duration: number | null | 'never'; seek(time: number): 'seeked' | 'error' | 'never' }) {
    super();
  }

  canPlayType(format: string) {
    return this.decodes.includes(format) ? 'probably' : '';
  }

  set src(value: string) {
    this.source = value;
    const { duration } = this.behaviour;
    if (duration === 'never') return;
    queueMicrotask(() => {
      if (duration === null) this.dispatchEvent(new Event('error'));
      else {
        this.duration = duration;
        this.dispatchEvent(new Event('loadedmetadata'));
      }
    });
  }

  get src() {
    return this.source;
  }

  set currentTime(time: number) {
    this.seeks.push(time);
    const outcome = this.behaviour.seek(time);
    if (outcome !== 'never') queueMicrotask(() => this.dispatchEvent(new Event(outcome)));
  }

  removeAttribute(name: string) {
    if (name === 'src') this.released = true;
  }

  load() {}
}

function fakeSurface() {
  const drawn: number[] = [];
  const canvas = {
    width: 0,
    height: 0,
    getContext: () => ({ drawImage: () => drawn.push(drawn.length) }),
    toDataURL: (type: string, quality: number) => `data:${type};q=${quality};n=${drawn.length}`,
  };
  return { canvas, drawn };
}

function install(video: FakeVideo) {
  const surface = fakeSurface();
  const create = document.createElement.bind(document);
  vi.spyOn(document, 'createElement').mockImplementation(((tag: string) => {
    if (tag === 'video') return video;
    if (tag === 'canvas') return surface.canvas;
    return create(tag);
  }) as typeof document.createElement);
  return surface;
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('frames of a video', () => {
  it('loads the file through the asset protocol and takes one JPEG per planned moment', async () => {
    const video = new FakeVideo({ duration: 30, seek: () => 'seeked' });
    const surface = install(video);
    const frames = await captureVideoFrames('/home/u/My clip#1.mp4');
    expect(video.src).toBe('asset://localhost/%2Fhome%2Fu%2FMy%20clip%231.mp4');
    expect([video.muted, video.crossOrigin, video.preload]).toEqual([true, 'anonymous', 'metadata']);
    expect(video.seeks).toEqual([6, 12, 18, 24]);
    expect([surface.canvas.width, surface.canvas.height]).toEqual([320, 180]);
    expect(frames).toEqual([1, 2, 3, 4].map((n) => `data:image/jpeg;q=0.7;n=${n}`));
    expect(video.released).toBe(true);
  });

  it.each([
    ['cannot be loaded', null],
    ['has no duration', Number.POSITIVE_INFINITY],
  ])('gives no frames for a video that %s', async (_, duration) => {
    const video = new FakeVideo({ duration, seek: () => 'seeked' });
    install(video);
    expect(await captureVideoFrames('/v.mp4')).toEqual([]);
    expect(video.seeks).toEqual([]);
    expect(video.released).toBe(true);
  });

  // A player without the decoder (an H.264 MP4 with no H.264 decoder installed) fails the file
  // as it fails a broken one, or loads only its sound; the usual format of the file's kind, put
  // to the player, tells the two apart.
  it.each([
    ['fails an MP4', '/v.mp4', null, true],
    ['loads only the sound of an MP4', '/clips/V.MP4', 30, true],
    ['fails a QuickTime file', '/v.mov', null, true],
    ['fails a WebM file, which it has decoders for', '/v.webm', null, false],
    ['fails a file of a kind it knows no usual format of', '/v.avi', null, false],
  ])('a player with WebM decoders only that %s says whether a decoder is missing (%s)', async (_, path, duration, missing) => {
    const video = new FakeVideo({ duration, seek: () => 'seeked' });
    video.videoWidth = 0;
    video.videoHeight = 0;
    video.decodes = ['video/webm; codecs="vp8, vorbis"'];
    install(video);
    const taking = captureVideoFrames(path);
    if (missing) await expect(taking).rejects.toBeInstanceOf(MissingDecoder);
    else expect(await taking).toEqual([]);
    expect(video.released).toBe(true);
  });

  it('gives up on a stream that never tells the length, after 10 s, and lets the stream go', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const video = new FakeVideo({ duration: 'never', seek: () => 'seeked' });
    install(video);
    let frames: string[] | null = null;
    void captureVideoFrames('/v.mp4').then((taken) => (frames = taken));
    await vi.advanceTimersByTimeAsync(9999);
    expect(frames).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(frames).toEqual([]);
    expect(video.seeks).toEqual([]);
    expect(video.released).toBe(true);
  });

  it('skips frames whose seek fails or does not finish within 5 s', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const outcomes: ('seeked' | 'error' | 'never')[] = ['error', 'never', 'seeked', 'never'];
    const video = new FakeVideo({ duration: 30, seek: () => outcomes.shift()! });
    install(video);
    const taking = captureVideoFrames('/v.mp4');
    for (let i = 0; i < 2; i += 1) await vi.advanceTimersByTimeAsync(5000);
    expect(await taking).toHaveLength(1);
    expect(video.seeks).toEqual([6, 12, 18, 24]);
  });
});
