// The folder watch through the real bridge module, against a scripted shell bridge.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { watchFolder } from './shellApi';

interface ScriptedShell {
  calls: { name: string; args: Record<string, unknown> }[];
  channels: Map<number, (payload: unknown) => void>;
  /** What the shell answers "plugin:fs|watch" with; a thrown value rejects it. */
  answerWatch: () => unknown;
}

function scriptShell(): ScriptedShell {
  const shell: ScriptedShell = { calls: [], channels: new Map(), answerWatch: () => 7 };
  let nextChannel = 1;
  window.__shell = {
    label: 'main',
    invoke: async (name, args = {}) => {
      shell.calls.push({ name, args });
      if (name === 'plugin:fs|watch') return shell.answerWatch();
      if (name === 'plugin:resources|close') return null;
      throw `Command ${name} not found`;
    },
    listen: () => Promise.resolve(() => undefined),
    channel: (handler) => {
      const id = nextChannel++;
      shell.channels.set(id, handler);
      return id;
    },
    closeChannel: (id) => {
      shell.channels.delete(id);
    },
  };
  return shell;
}

/** What the shell's channel message does in the page. */
function send(shell: ScriptedShell, id: number, payload: unknown) {
  shell.channels.get(id)?.(payload);
}

describe('watchFolder', () => {
  let shell: ScriptedShell;
  beforeEach(() => {
    shell = scriptShell();
  });
  afterEach(() => {
    delete window.__shell;
  });

  it('asks for one folder, not recursively, with the delay and a channel for the notices', async () => {
    const seen: string[][] = [];
    await watchFolder('/home/u/.config', 300, (paths) => seen.push(paths));
    expect(shell.calls).toEqual([
      {
        name: 'plugin:fs|watch',
        args: { paths: ['/home/u/.config'], options: { recursive: false, delayMs: 300 }, onEvent: 1 },
      },
    ]);
    send(shell, 1, { paths: ['/home/u/.config/a', '/home/u/.config/b'] });
    send(shell, 1, { paths: ['/home/u/.config'] });
    expect(seen).toEqual([['/home/u/.config/a', '/home/u/.config/b'], ['/home/u/.config']]);
  });

  it('keeps each watch to its own channel', async () => {
    const first: number[] = [];
    const second: number[] = [];
    await watchFolder('/a', 300, () => first.push(1));
    await watchFolder('/b', 300, () => second.push(1));
    send(shell, 2, { paths: ['/b/x'] });
    expect(first).toEqual([]);
    expect(second).toEqual([1]);
  });

  it('stopping closes the watch resource once and drops later notices', async () => {
    let changes = 0;
    const stop = await watchFolder('/w', 300, () => (changes += 1));
    stop();
    stop();
    send(shell, 1, { paths: ['/w/late'] });
    expect(changes).toBe(0);
    expect(shell.channels.size).toBe(0);
    expect(shell.calls.filter((call) => call.name === 'plugin:resources|close')).toEqual([
      { name: 'plugin:resources|close', args: { rid: 7 } },
    ]);
  });

  it('a refused watch rejects with the shell text and leaves no channel open', async () => {
    shell.answerWatch = () => {
      throw 'not a folder: /w/file.txt';
    };
    await expect(watchFolder('/w/file.txt', 300, () => undefined)).rejects.toBe('not a folder: /w/file.txt');
    expect(shell.channels.size).toBe(0);
  });

  it('rejects when the shell offers no channels', async () => {
    window.__shell = { invoke: async () => 1, listen: () => Promise.resolve(() => undefined) };
    await expect(watchFolder('/w', 300, () => undefined)).rejects.toThrow('The shell bridge has no channels');
  });
});
