// Undo and "Replace" act only on the items their own step made or was asked about, as the steps
// a user takes show them: another window's call lands while the question is open, or an item
// takes the name of one a step made. The disk here keeps each item's identity, as the back end
// tells them, and follows the back end's rules for what a call may replace, move or trash.
import type { TransferResult } from '../lib/records';
import { callsOf, fileEntry, scriptShell, storeAt } from './testSupport';

type Args = Record<string, unknown>;

function nameOf(path: string) {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** Items by path, each with the identity it was made with. */
class Disk {
  items = new Map<string, string>();
  trashed: string[] = [];
  private made = 0;

  make(path: string) {
    this.items.set(path, `id-${++this.made}`);
  }

  /** "stem (n).ext" for the first n from 2 where nothing stands. */
  private numbered(folder: string, name: string) {
    const dot = name.lastIndexOf('.');
    const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
    for (let n = 2; ; n += 1) if (!this.items.has(`${folder}/${stem} (${n})${ext}`)) return `${folder}/${stem} (${n})${ext}`;
  }

  transfer(args: Args): TransferResult {
    const { sources, destination, isMove, conflict, replaceNames, expectedIdentities } = args as {
      sources: string[];
      destination: string;
      isMove: boolean;
      conflict: string;
      replaceNames?: string[];
      expectedIdentities?: string[];
    };
    const result: Required<Pick<TransferResult, 'placed' | 'stayed' | 'otherItems'>> = { placed: [], stayed: [], otherItems: [] };
    sources.forEach((source, i) => {
      const identity = this.items.get(source);
      if (!identity || (expectedIdentities && expectedIdentities[i] !== identity)) {
        result.otherItems.push(source);
        return;
      }
      let target = `${destination}/${nameOf(source)}`;
      if (this.items.has(target)) {
        const replaces = conflict === 'overwrite' && (!replaceNames || replaceNames.includes(nameOf(source)));
        if (conflict === 'skip' || (conflict === 'overwrite' && !replaces)) {
          result.stayed.push(source);
          return;
        }
        if (conflict === 'rename') target = this.numbered(destination, nameOf(source));
      }
      if (isMove) {
        this.items.delete(source);
        this.items.set(target, identity);
      } else {
        this.make(target);
      }
      result.placed.push({ source, path: target, identity: this.items.get(target)! });
    });
    return { cancelled: false, skipped: result.stayed.length, ...result };
  }

  trash({ paths, identities }: Args) {
    const refused: string[] = [];
    (paths as string[]).forEach((path, i) => {
      const expected = (identities as string[] | undefined)?.[i];
      if (expected !== undefined && this.items.get(path) !== expected) {
        refused.push(`${path} is ${this.items.has(path) ? 'another item now' : 'no longer there'}`);
        return;
      }
      this.items.delete(path);
      this.trashed.push(path);
    });
    if (refused.length > 0) throw `Left alone: ${refused.join('; ')}`;
    return paths;
  }

  rename({ oldPath, newName, identity }: Args) {
    const path = oldPath as string;
    const now = this.items.get(path);
    if (identity !== undefined && now !== identity) throw `Cannot rename: ${path} is another item now`;
    const target = `${path.slice(0, path.lastIndexOf('/'))}/${newName as string}`;
    if (this.items.has(target)) throw `Cannot rename: ${newName as string} already exists`;
    this.items.delete(path);
    this.items.set(target, now!);
    return target;
  }

  shell() {
    return scriptShell({
      check_conflicts: ({ sources, destination }) =>
        (sources as string[]).map(nameOf).filter((name) => this.items.has(`${destination as string}/${name}`)),
      transfer_items: (args) => this.transfer(args),
      delete_items: (args) => this.trash(args),
      rename_item: (args) => this.rename(args),
      item_identity: ({ path }) => this.items.get(path as string) ?? null,
      create_file_cmd: ({ path, name }) => {
        this.make(`${path as string}/${name as string}`);
        return `${path as string}/${name as string}`;
      },
      'plugin:dialog|message': () => null,
    });
  }
}

function silenceConsole() {
  return vi.spyOn(console, 'error').mockImplementation(() => undefined);
}

/** Pastes `sources` into `folder`; while the question is open, `meanwhile` runs (another window's
 * call); then the question gets `answer`. */
async function pasteWithQuestion(store: ReturnType<typeof storeAt>, sources: string[], folder: string, isMove: boolean,
  meanwhile: () => void, answer: 'overwrite' | 'rename' | 'skip') {
  const transfer = store.getState().startTransfer(sources, folder, isMove);
  await vi.waitFor(() => expect(store.getState().conflictDialog).not.toBeNull());
  meanwhile();
  store.getState().conflictDialog!.resolve(answer);
  expect(await transfer).toBe(true);
}

describe('undo acts only on what its own step made', () => {
  it('leaves alone a pasted file that took the name of one created, and says so', async () => {
    const errors = silenceConsole();
    const disk = new Disk();
    disk.make('/w/sub');
    disk.make('/elsewhere/zeta.txt');
    disk.shell();
    const store = storeAt('/w');
    store.setState({ language: 'en' });
    await store.getState().createNewFile('zeta.txt');
    // Dragged into the subfolder without a question, so no entry of its own.
    expect(await store.getState().moveFilesToPath(['/w/zeta.txt'], '/w/sub')).toBe(true);
    expect(await store.getState().startTransfer(['/elsewhere/zeta.txt'], '/w', false)).toBe(true);
    const pasted = disk.items.get('/w/zeta.txt');
    await store.getState().undo();
    expect(disk.trashed).toEqual([]);
    expect(disk.items.get('/w/zeta.txt')).toBe(pasted);
    expect(store.getState().toast).toBe('Left alone: /w/zeta.txt is another item now');
    errors.mockRestore();
  });

  it.each([
    ['copy', false],
    ['move', true],
  ])('undoes a %s answered "Keep both" on the names it placed, not on what another call put there', async (_, isMove) => {
    const disk = new Disk();
    for (const path of ['/src/a.txt', '/src/b.txt', '/d/a.txt']) disk.make(path);
    const calls = disk.shell();
    const store = storeAt('/d');
    await pasteWithQuestion(store, ['/src/a.txt', '/src/b.txt'], '/d', isMove, () => disk.make('/d/b.txt'), 'rename');
    const others = new Map([...disk.items].filter(([path]) => ['/d/a.txt', '/d/b.txt'].includes(path)));
    expect(disk.items.has('/d/b (2).txt')).toBe(true);
    await store.getState().undo();
    for (const [path, identity] of others) expect(disk.items.get(path)).toBe(identity);
    expect(disk.items.has('/d/a (2).txt')).toBe(false);
    expect(disk.items.has('/d/b (2).txt')).toBe(false);
    if (isMove) {
      // Back under their own names.
      expect([...disk.items.keys()].filter((path) => path.startsWith('/src/')).sort()).toEqual(['/src/a.txt', '/src/b.txt']);
    } else {
      expect(disk.trashed).toEqual(['/d/a (2).txt', '/d/b (2).txt']);
    }
    expect(store.getState().toast).toBeNull();
    expect(callsOf(calls, 'transfer_items')).toHaveLength(isMove ? 2 : 1);
  });

  it('renames back only the item it renamed', async () => {
    const errors = silenceConsole();
    const disk = new Disk();
    disk.make('/w/a.txt');
    disk.shell();
    const store = storeAt('/w');
    await store.getState().renameFile(fileEntry('/w/a.txt'), 'b.txt');
    // Another item takes the new name: the renamed one went elsewhere meanwhile.
    disk.items.delete('/w/b.txt');
    disk.make('/w/b.txt');
    const other = disk.items.get('/w/b.txt');
    await store.getState().undo();
    expect(disk.items.get('/w/b.txt')).toBe(other);
    expect(disk.items.has('/w/a.txt')).toBe(false);
    expect(store.getState().toast).toBe('Cannot rename: /w/b.txt is another item now');
    errors.mockRestore();
  });
});

describe('"Replace" replaces only what the user was asked about', () => {
  it.each([
    ['copy', false],
    ['move', true],
  ])('keeps an item that took another name while the question of a %s was open, and names it', async (_, isMove) => {
    const disk = new Disk();
    for (const path of ['/src/a.txt', '/src/b.txt', '/d/a.txt', '/other/b.txt']) disk.make(path);
    const calls = disk.shell();
    const store = storeAt('/d');
    store.setState({ language: 'en' });
    const theirs = disk.items.get('/other/b.txt');
    await pasteWithQuestion(store, ['/src/a.txt', '/src/b.txt'], '/d', isMove, () => {
      disk.items.delete('/other/b.txt');
      disk.items.set('/d/b.txt', theirs!);
    }, 'overwrite');
    expect(callsOf(calls, 'transfer_items')[0]).toMatchObject({ conflict: 'overwrite', replaceNames: ['a.txt'] });
    expect(disk.items.get('/d/b.txt')).toBe(theirs);
    expect(disk.items.has('/src/b.txt')).toBe(true);
    expect(store.getState().toast).toBe('/d: 1 — already exists in the destination (1: b.txt)');
  });
});
