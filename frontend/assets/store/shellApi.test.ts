// The folder watch through the real bridge module, against a scripted shell bridge.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { watchFolder } from './shellApi';
import { callsOf, openChannels, removeShell, scriptShell, send, type Call } from './testSupport';

describe('watchFolder', () => {
  let calls: Call[];
  /** What the shell answers "plugin:fs|watch" with; a thrown value rejects it. */
  let answerWatch: () => unknown;
  beforeEach(() => {
    answerWatch = () => 7;
    calls = scriptShell({ 'plugin:fs|watch': () => answerWatch(), 'plugin:resources|close': () => null });
  });
  afterEach(removeShell);

  it('asks for one folder, not recursively, with the delay and a channel for the notices', async () => {
    const seen: string[][] = [];
    await watchFolder('/home/u/.config', 300, (paths) => seen.push(paths));
    expect(calls).toEqual([
      {
        name: 'plugin:fs|watch',
        args: { paths: ['/home/u/.config'], options: { recursive: false, delayMs: 300 }, onEvent: 1 },
      },
    ]);
    send(1, { paths: ['/home/u/.config/a', '/home/u/.config/b'] });
    send(1, { paths: ['/home/u/.config'] });
    expect(seen).toEqual([['/home/u/.config/a', '/home/u/.config/b'], ['/home/u/.config']]);
  });

  it('keeps each watch to its own channel', async () => {
    const first: number[] = [];
    const second: number[] = [];
    await watchFolder('/a', 300, () => first.push(1));
    await watchFolder('/b', 300, () => second.push(1));
    send(2, { paths: ['/b/x'] });
    expect(first).toEqual([]);
    expect(second).toEqual([1]);
  });

  it('stopping closes the watch resource once and drops later notices', async () => {
    let changes = 0;
    const stop = await watchFolder('/w', 300, () => (changes += 1));
    stop();
    stop();
    send(1, { paths: ['/w/late'] });
    expect(changes).toBe(0);
    expect(openChannels()).toEqual([]);
    expect(callsOf(calls, 'plugin:resources|close')).toEqual([{ rid: 7 }]);
  });

  it('a refused watch rejects with the shell text and leaves no channel open', async () => {
    answerWatch = () => {
      throw 'not a folder: /w/file.txt';
    };
    await expect(watchFolder('/w/file.txt', 300, () => undefined)).rejects.toBe('not a folder: /w/file.txt');
    expect(openChannels()).toEqual([]);
  });

  it('rejects when the shell offers no channels', async () => {
    delete window.__shell!.channel;
    await expect(watchFolder('/w', 300, () => undefined)).rejects.toThrow('The shell bridge has no channels');
  });
});
