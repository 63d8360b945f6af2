import { flush } from '../components/shared/testSupport';
import { gate, scriptShell } from './testSupport';
import { knownThumbnail, requestThumbnail, thumbnailEdge } from './thumbnailRequests';

describe('thumbnail requests', () => {
  it('asks the back end for a few at a time, in order, and never for one cancelled before its turn', async () => {
    const answers = new Map<string, ReturnType<typeof gate<string>>>();
    const calls = scriptShell({
      get_thumbnail: (args) => {
        const answer = gate<string>();
        answers.set(String(args.path), answer);
        return answer.promise;
      },
    });
    const asked = () => calls.map((call) => call.args.path);
    const requests = Array.from({ length: 7 }, (_, i) => requestThumbnail(`/q/${i}.jpg`, 192, 'v'));
    await flush();
    expect(asked()).toEqual(['/q/0.jpg', '/q/1.jpg', '/q/2.jpg', '/q/3.jpg']);

    requests[4].cancel();
    const refused = expect(requests[1].answer).rejects.toBe('Cannot read the picture: no');
    answers.get('/q/0.jpg')!.resolve('/cache/0.png');
    answers.get('/q/1.jpg')!.reject('Cannot read the picture: no');
    await flush();
    expect(asked()).toEqual(['/q/0.jpg', '/q/1.jpg', '/q/2.jpg', '/q/3.jpg', '/q/5.jpg', '/q/6.jpg']);
    await expect(requests[0].answer).resolves.toBe('asset://localhost/%2Fcache%2F0.png?v=v');
    await refused;

    // An answer had is kept for the next drawing of the same picture, size and version.
    expect(knownThumbnail('/q/0.jpg', 192, 'v')).toBe('asset://localhost/%2Fcache%2F0.png?v=v');
    expect(knownThumbnail('/q/0.jpg', 192, 'changed')).toBeNull();
    expect(knownThumbnail('/q/1.jpg', 192, 'v')).toBeNull();
  });

  it('remembers a refusal as it remembers an address: asked again only for a changed picture', async () => {
    // A fresh queue and memory, whatever the other cases left waiting.
    vi.resetModules();
    const { knownThumbnail, requestThumbnail } = await import('./thumbnailRequests');
    const calls = scriptShell({ get_thumbnail: () => Promise.reject('Cannot read the picture: no') });
    const asked = () => calls.filter((call) => call.name === 'get_thumbnail').map((call) => `${call.args.path} ${call.args.size}`);
    await expect(requestThumbnail('/r/broken.jpg', 192, 'v').answer).rejects.toBe('Cannot read the picture: no');
    // The icon drawn again (a tab switched back to), as often as it likes.
    for (let i = 0; i < 3; i += 1) {
      await expect(requestThumbnail('/r/broken.jpg', 192, 'v').answer).rejects.toBe('Cannot read the picture: no');
    }
    expect(knownThumbnail('/r/broken.jpg', 192, 'v')).toBeNull();
    expect(asked()).toEqual(['/r/broken.jpg 192']);

    await expect(requestThumbnail('/r/broken.jpg', 192, 'changed').answer).rejects.toBe('Cannot read the picture: no');
    await expect(requestThumbnail('/r/broken.jpg', 384, 'v').answer).rejects.toBe('Cannot read the picture: no');
    expect(asked()).toEqual(['/r/broken.jpg 192', '/r/broken.jpg 192', '/r/broken.jpg 384']);
  });

  it.each([
    [16, 1, 24],
    [128, 1, 192],
    [128, 2, 384],
    [48, 0.5, 72],
  ])('makes an icon of %i px at %f device pixels per pixel %i px wide', (size, ratio, edge) => {
    expect(thumbnailEdge(size, ratio)).toBe(edge);
  });
});
