import type { TransferResult } from '../lib/records';
import { callsOf, fileEntry, folderEntry, gate, readyStore, scriptShell, settle, storeAt } from './testSupport';

const done: TransferResult = { cancelled: false, skipped: 0 };

/** The answer of a transfer that placed each source in `destination` under its own name. */
function placedIn(destination: string, sources: string[]): TransferResult {
  const placed = sources.map((source) => ({ source, path: `${destination}/${source.split('/').pop()}`, identity: `id:${source}` }));
  return { cancelled: false, skipped: 0, placed };
}

function silenceConsole() {
  return vi.spyOn(console, 'error').mockImplementation(() => undefined);
}

/** Waits until the store asks the conflict question and answers it. */
async function answerQuestion(store: ReturnType<typeof readyStore>, answer: 'overwrite' | 'rename' | 'skip' | null) {
  await vi.waitFor(() => expect(store.getState().conflictDialog).not.toBeNull());
  store.getState().conflictDialog!.resolve(answer);
}

describe('transfers and the conflict question', () => {
  const sources = ['/src/a.txt', '/src/b.txt', '/src/c.txt'];

  it('skips namesakes on request and records only the items it created', async () => {
    const answer = { ...placedIn('/dst', ['/src/a.txt', '/src/c.txt']), skipped: 1, stayed: ['/src/b.txt'] };
    const calls = scriptShell({ check_conflicts: () => ['b.txt'], transfer_items: () => answer, delete_items: () => null });
    const store = storeAt('/dst');
    const transfer = store.getState().startTransfer(sources, '/dst/', false);
    await answerQuestion(store, 'skip');
    expect(await transfer).toBe(true);
    expect(store.getState().conflictDialog).toBeNull();
    expect(callsOf(calls, 'transfer_items')[0]).toMatchObject({ sources, destination: '/dst/', isMove: false, conflict: 'skip' });
    expect(callsOf(calls, 'transfer_items')[0].opId).toMatch(/^op-\d+-[0-9a-z]{0,6}$/);
    const made = [{ path: '/dst/a.txt', identity: 'id:/src/a.txt' }, { path: '/dst/c.txt', identity: 'id:/src/c.txt' }];
    expect(store.getState().undoStack).toEqual([{ type: 'copy', items: made }]);
    await store.getState().undo();
    expect(callsOf(calls, 'delete_items')).toEqual([
      { paths: ['/dst/a.txt', '/dst/c.txt'], toTrash: true, identities: ['id:/src/a.txt', 'id:/src/c.txt'] },
    ]);
  });

  it.each([
    ['overwrite', 'overwrite', []],
    ['rename', 'rename', [{ type: 'copy', items: [{ path: '/dst/a.txt', identity: 'id:/src/a.txt' }] }]],
  ])('answered %s, transfers with %s and records %j', async (answer, policy, undo) => {
    const calls = scriptShell({ check_conflicts: () => ['b.txt'], transfer_items: () => placedIn('/dst', ['/src/a.txt']) });
    const store = storeAt('/dst');
    const transfer = store.getState().startTransfer(sources, '/dst', false);
    await answerQuestion(store, answer as 'overwrite' | 'rename');
    await transfer;
    expect(callsOf(calls, 'transfer_items')[0].conflict).toBe(policy);
    expect(store.getState().undoStack).toEqual(undo);
  });

  it('transfers nothing when the question is cancelled and keeps a cut clipboard', async () => {
    const calls = scriptShell({ check_conflicts: () => ['a.txt'] });
    const store = storeAt('/dst');
    store.setState({ selectedFiles: [fileEntry('/src/a.txt')] });
    store.getState().cutToClipboard();
    const paste = store.getState().paste();
    await answerQuestion(store, null);
    await paste;
    expect(callsOf(calls, 'transfer_items')).toEqual([]);
    expect(store.getState().clipboard.operation).toBe('cut');
    expect(store.getState().fileOp).toBeNull();
  });

  it('moves without a question when nothing conflicts and empties the cut clipboard', async () => {
    const calls = scriptShell({ transfer_items: () => ({ cancelled: true, skipped: 0 }) });
    const store = storeAt('/dst');
    store.setState({ selectedFiles: [fileEntry('/src/a.txt')] });
    store.getState().cutToClipboard();
    await store.getState().paste();
    expect(store.getState().conflictDialog).toBeNull();
    // Nothing there to replace: what arrives meanwhile is kept, not replaced.
    expect(callsOf(calls, 'transfer_items')[0]).toMatchObject({ isMove: true, conflict: 'skip' });
    expect(store.getState().clipboard).toEqual({ items: [], operation: null });
  });

  // Without a question nothing shows the names were free, so there is nothing safe to take back.
  it.each([
    ['a copy whose check finds no names', false, () => []],
    ['a move whose check finds no names', true, () => []],
    ['a move whose check failed', true, () => Promise.reject('Permission denied (os error 13)')],
  ])('records no undo after %s', async (_, isMove, check) => {
    const calls = scriptShell({ check_conflicts: check, transfer_items: () => done });
    const store = storeAt('/dst');
    expect(await store.getState().startTransfer(['/src/a.txt', '/src/b.txt'], '/dst', isMove)).toBe(true);
    expect(callsOf(calls, 'transfer_items')[0].conflict).toBe('skip');
    expect(store.getState().undoStack).toEqual([]);
    await store.getState().undo();
    expect(callsOf(calls, 'transfer_items')).toHaveLength(1);
    expect(callsOf(calls, 'delete_items')).toEqual([]);
  });

  it.each(['rename', 'skip'] as const)('returns each moved item to its own folder on undo after %s', async (answer) => {
    const moved = placedIn('/dst', ['/a/x', '/b/y', '/a/z', '/q']);
    const calls = scriptShell({ check_conflicts: () => ['w'], transfer_items: () => moved });
    const store = storeAt('/dst');
    const move = store.getState().moveFilesToPath(['/a/x', '/b/y', '/a/z', '/q', '/c/w'], '/dst');
    await answerQuestion(store, answer);
    await move;
    await store.getState().undo();
    // Through the transfer engine, which keeps links as links and replaces nothing that came meanwhile.
    const undone = callsOf(calls, 'transfer_items').slice(1);
    expect(undone.map(({ opId: _, ...rest }) => rest)).toEqual([
      { sources: ['/dst/x', '/dst/z'], destination: '/a', isMove: true, conflict: 'skip', expectedIdentities: ['id:/a/x', 'id:/a/z'] },
      { sources: ['/dst/y'], destination: '/b', isMove: true, conflict: 'skip', expectedIdentities: ['id:/b/y'] },
      { sources: ['/dst/q'], destination: '/', isMove: true, conflict: 'skip', expectedIdentities: ['id:/q'] },
    ]);
    for (const call of undone) expect(call.opId).toMatch(/^op-\d+-[0-9a-z]{0,6}$/);
    expect(callsOf(calls, 'move_items')).toEqual([]);
  });

  it('shows the undo of a move as an operation that the panel can cancel', async () => {
    const answer = gate<TransferResult>();
    const calls = scriptShell({ transfer_items: () => answer.promise, cancel_transfer: () => null });
    const store = storeAt('/dst');
    store.setState({ undoStack: [{ type: 'move', items: [{ path: '/dst/link', identity: '1:2', fromDir: '/a', name: 'link' }] }] });
    const undo = store.getState().undo();
    await vi.waitFor(() => expect(callsOf(calls, 'transfer_items')).toHaveLength(1));
    const { opId } = callsOf(calls, 'transfer_items')[0];
    expect(store.getState().fileOp).toMatchObject({ opId, isMove: true });
    store.getState().cancelTransfer();
    expect(callsOf(calls, 'cancel_transfer')).toEqual([{ opId }]);
    answer.resolve({ cancelled: true, skipped: 0 });
    await undo;
    expect(store.getState().fileOp).toBeNull();
    expect(store.getState().toast).toBeNull();
  });

  it.each([
    ['the name it answered', ['/x/u1.txt'], 1, [], 'Cannot move: u1.txt already exists in /w'],
    ['several names', ['/x/u1.txt', '/x/u2.txt'], 2, [], 'Cannot move: u1.txt, u2.txt already exist in /w'],
    ['a count where not all were named', [], 1, [], 'Cannot move: 1 item already exists in /w'],
    ['an item that is not the one moved there', [], 0, ['/x/u2.txt'], 'Left alone: /x/u2.txt (no longer the items moved there)'],
  ])('names what stayed in place on an undone move: %s', async (_, stayed, skipped, otherItems, text) => {
    const errors = silenceConsole();
    scriptShell({ transfer_items: () => ({ cancelled: false, skipped, stayed, otherItems }) });
    const store = storeAt('/w');
    const items = ['u1.txt', 'u2.txt'].map((name) => ({ path: `/x/${name}`, identity: `id-${name}`, fromDir: '/w', name }));
    store.setState({ undoStack: [{ type: 'move', items }] });
    await store.getState().undo();
    expect(errors).toHaveBeenCalledWith('Undo error:', text);
    expect(store.getState().toast).toBe(text);
    errors.mockRestore();
  });

  it.each([
    ['a copy makes renamed copies without a question', false, 'rename'],
    ['a move does nothing', true, undefined],
  ])('within one folder %s', async (_, isMove, policy) => {
    const calls = scriptShell({ transfer_items: () => done });
    const store = storeAt('C:\\a\\');
    const result = await store.getState().startTransfer(['C:\\A\\x', 'c:\\a\\y'], 'C:\\a\\', isMove);
    expect(result).toBe(!isMove);
    expect(callsOf(calls, 'check_conflicts')).toEqual([]);
    expect(callsOf(calls, 'transfer_items')[0]?.conflict).toBe(policy);
    expect(store.getState().undoStack).toEqual([]);
  });

  it('treats folders of different letter case as different on POSIX', async () => {
    const calls = scriptShell({ transfer_items: () => done });
    const store = storeAt('/Data');
    await store.getState().startTransfer(['/data/x'], '/Data', true);
    expect(callsOf(calls, 'check_conflicts')).toHaveLength(1);
    expect(callsOf(calls, 'transfer_items')).toHaveLength(1);
  });

  it.each([
    ['no sources', [], '/dst'],
    ['the settings page', ['/a/x'], '__settings__'],
    ['a cloud folder', ['/a/x'], 'gdrive://root'],
    ['a cloud source', ['gdrive://file/1'], '/dst'],
    ['an empty destination', ['/a/x'], ''],
  ])('refuses %s', async (_, from, to) => {
    const calls = scriptShell();
    const store = storeAt('/dst');
    expect(await store.getState().startTransfer(from as string[], to, false)).toBe(false);
    expect(calls).toEqual([]);
  });

  it.each([
    ['a cut folder into itself', '/home/u/work', 'cut'],
    ['a cut folder into one of its subfolders', '/home/u/work/deep/er', 'cut'],
    ['a copied folder into itself', '/home/u/work/', 'copy'],
    ['a Windows folder into a subfolder of another letter case', 'c:\\DATA\\Sub', 'cut'],
  ])('refuses to paste %s before any command, with the engine\'s text, and keeps the clipboard', async (_, folder, operation) => {
    const errors = silenceConsole();
    const calls = scriptShell({ 'plugin:dialog|message': () => null });
    const source = folder.startsWith('c:') ? folderEntry('C:\\Data') : folderEntry('/home/u/work');
    const store = storeAt(folder);
    store.setState({ clipboard: { items: [fileEntry('/home/u/notes.txt'), source], operation: operation as 'cut' | 'copy' } });
    const clipboard = store.getState().clipboard;
    await store.getState().paste();
    expect(calls.map((call) => call.name)).toEqual(['plugin:dialog|message']);
    expect(callsOf(calls, 'plugin:dialog|message')[0]).toEqual({ message: 'Cannot copy a folder into itself', kind: 'error' });
    expect(store.getState().clipboard).toBe(clipboard);
    expect(store.getState().fileOp).toBeNull();
    expect(store.getState().undoStack).toEqual([]);
    errors.mockRestore();
  });

  it('pastes a cut folder into a sibling whose name begins with the folder\'s name', async () => {
    const calls = scriptShell({ transfer_items: () => done });
    const store = storeAt('/home/u/work-old');
    store.setState({ clipboard: { items: [folderEntry('/home/u/work')], operation: 'cut' } });
    await store.getState().paste();
    expect(callsOf(calls, 'transfer_items')[0]).toMatchObject({ sources: ['/home/u/work'], destination: '/home/u/work-old' });
    expect(store.getState().clipboard).toEqual({ items: [], operation: null });
  });

  it.each([
    ['nothing when all was carried', 'rename', done, null, null],
    ['each item left out under its reason, by name', 'overwrite', {
      cancelled: false,
      skipped: 3,
      leftOut: [
        { path: '/src/dir/sock', reason: 'a socket is not copied' },
        { path: '/src/dir/null', reason: 'a device is not copied' },
        { path: '/src/dir/zero', reason: 'a device is not copied' },
      ],
    }, '/dst: 3 — a socket is not copied (1: sock); a device is not copied (2: null, zero)', 'leftOut'],
    ['the namesakes skipped on request, then what was left out', 'skip', {
      cancelled: false,
      skipped: 2,
      stayed: ['/src/dir'],
      leftOut: [{ path: '/src/dir/sock', reason: 'a socket is not copied' }],
    }, '/dst: 2 — already exists in the destination (1: dir); a socket is not copied (1: sock)', 'leftOut'],
  ] as const)('shows %s after a copy', async (_, answer, result, toast, kind) => {
    scriptShell({ check_conflicts: () => ['dir'], transfer_items: () => result });
    const store = storeAt('/dst');
    store.setState({ language: 'en' });
    const transfer = store.getState().startTransfer(['/src/dir'], '/dst', false);
    await answerQuestion(store, answer);
    expect(await transfer).toBe(true);
    expect(store.getState().toast).toBe(toast);
    if (kind) expect(store.getState().toastKind).toBe(kind);
  });

  it('shows a failed transfer in a native error box and counts as running until it is closed', async () => {
    const errors = silenceConsole();
    const dialog = gate<null>();
    const calls = scriptShell({
      transfer_items: () => Promise.reject('Cannot copy file: No space left on device (os error 28)'),
      'plugin:dialog|message': () => dialog.promise,
    });
    const store = storeAt('/dst');
    const transfer = store.getState().startTransfer(['/src/a'], '/dst', false);
    await vi.waitFor(() => expect(callsOf(calls, 'plugin:dialog|message')).toHaveLength(1));
    expect(callsOf(calls, 'plugin:dialog|message')[0]).toEqual({
      message: 'Cannot copy file: No space left on device (os error 28)',
      kind: 'error',
    });
    expect(store.getState().fileOp).not.toBeNull();
    dialog.resolve(null);
    expect(await transfer).toBe(false);
    expect(store.getState().fileOp).toBeNull();
    expect(store.getState().undoStack).toEqual([]);
    expect(errors).toHaveBeenCalledWith('Transfer error:', 'Cannot copy file: No space left on device (os error 28)');
    expect(callsOf(calls, 'read_directory').at(-1)).toMatchObject({ path: '/dst' });
    errors.mockRestore();
  });
});

describe('a transfer a failure stopped part-way', () => {
  it.each([
    ['a copy: what it left out, how many it copied and that the rest was not', false, {
      cancelled: false,
      skipped: 1,
      leftOut: [{ path: '/src/dir/sock', reason: 'a socket is not copied' }],
      failure: 'Cannot open private.key: Permission denied (os error 13)',
      carried: 2,
      carriedPaths: ['/src/dir/readme.txt', '/src/dir/fifo'],
      notCarried: 1,
      stillAtSource: [],
    }, [
      'Cannot open private.key: Permission denied (os error 13)',
      'Left out: 1 — a socket is not copied (1: sock)',
      'Copied before the failure, kept in the destination: 2: readme.txt, fifo',
      'Not copied: 1',
    ]],
    ['a move: which items moved and which stay where they were', true, {
      cancelled: false,
      skipped: 0,
      failure: 'Write error part4.bin: No space left on device (os error 28)',
      carried: 3,
      carriedPaths: ['/src/big/part1.bin', '/src/big/part2.bin', '/src/big/part3.bin'],
      notCarried: 2,
      stillAtSource: ['/src/big/part4.bin', '/src/big/part5.bin'],
    }, [
      'Write error part4.bin: No space left on device (os error 28)',
      'Moved before the failure: 3: part1.bin, part2.bin, part3.bin',
      'Not moved, still where they were: 2: part4.bin, part5.bin',
    ]],
  ] as const)('says, for %s', async (_, isMove, result, lines) => {
    const errors = silenceConsole();
    const calls = scriptShell({ transfer_items: () => result, 'plugin:dialog|message': () => null });
    const store = storeAt('/dst');
    store.setState({ language: 'en' });
    expect(await store.getState().startTransfer([isMove ? '/src/big' : '/src/dir'], '/dst', isMove)).toBe(false);
    expect(callsOf(calls, 'plugin:dialog|message')).toEqual([{ message: lines.join('\n'), kind: 'error' }]);
    expect(errors).toHaveBeenCalledWith('Transfer error:', result.failure);
    expect(store.getState().undoStack).toEqual([]);
    errors.mockRestore();
  });
});

describe('operations requested while another one is pending', () => {
  it('keeps the first answer when a second paste comes during the question, then asks again', async () => {
    const transfers: Record<string, unknown>[] = [];
    const calls = scriptShell({
      check_conflicts: (args) => (args.sources as string[]).map((s) => s.split('/').pop()!),
      transfer_items: (args) => {
        transfers.push(args);
        return done;
      },
    });
    const store = storeAt('/dst');
    const first = store.getState().startTransfer(['/one/a'], '/dst', false);
    await vi.waitFor(() => expect(store.getState().conflictDialog?.names).toEqual(['a']));
    const second = store.getState().startTransfer(['/two/b'], '/dst', true);
    await settle();
    expect(store.getState().conflictDialog?.names).toEqual(['a']);
    store.getState().conflictDialog!.resolve('skip');
    expect(await first).toBe(true);
    await vi.waitFor(() => expect(store.getState().conflictDialog?.names).toEqual(['b']));
    store.getState().conflictDialog!.resolve('overwrite');
    expect(await second).toBe(true);
    expect(transfers.map((t) => [t.sources, t.conflict, t.isMove])).toEqual([
      [['/one/a'], 'skip', false],
      [['/two/b'], 'overwrite', true],
    ]);
    expect(callsOf(calls, 'check_conflicts')).toHaveLength(2);
  });

  it('starts a queued archive only after the running transfer has ended', async () => {
    const running = gate<TransferResult>();
    const calls = scriptShell({ transfer_items: () => running.promise, create_archive: () => null });
    const store = storeAt('/dst', [fileEntry('/dst/x.txt')]);
    store.setState({ selectedFiles: [fileEntry('/dst/x.txt')] });
    const transfer = store.getState().startTransfer(['/src/a'], '/dst', false);
    await vi.waitFor(() => expect(store.getState().fileOp).not.toBeNull());
    const archive = store.getState().createArchive('zip');
    await settle();
    expect(callsOf(calls, 'create_archive')).toEqual([]);
    running.resolve(done);
    await Promise.all([transfer, archive]);
    expect(callsOf(calls, 'create_archive')).toHaveLength(1);
    expect(store.getState().fileOp).toBeNull();
  });

  it('refuses to start over an operation held outside the queue', async () => {
    const calls = scriptShell();
    const store = storeAt('/dst');
    store.setState({ fileOp: { opId: 'gd-1-a', isMove: false, isDownload: true, current: 'f', files_done: 0, files_total: 1, bytes_done: 0, bytes_total: 0 } });
    expect(await store.getState().startTransfer(['/src/a'], '/dst', false)).toBe(false);
    expect(callsOf(calls, 'transfer_items')).toEqual([]);
  });
});

describe('progress and cancelling', () => {
  it('merges only the events of its own operation and cancels by id', async () => {
    const running = gate<TransferResult>();
    const calls = scriptShell({ transfer_items: () => running.promise, cancel_transfer: () => Promise.reject('gone') });
    const store = storeAt('/dst');
    const transfer = store.getState().startTransfer(['/src/a'], '/dst', false);
    await vi.waitFor(() => expect(store.getState().fileOp).not.toBeNull());
    const opId = store.getState().fileOp!.opId;
    const progress = { current: 'a', files_done: 1, files_total: 2, bytes_done: 10, bytes_total: 20 };
    store.getState()._mergeProgress({ op_id: 'op-other', ...progress, files_done: 9 });
    store.getState()._mergeProgress({ op_id: opId, ...progress });
    expect(store.getState().fileOp).toEqual({ opId, op_id: opId, isMove: false, ...progress });
    store.getState().cancelTransfer();
    running.resolve({ cancelled: true, skipped: 0 });
    expect(await transfer).toBe(true);
    expect(callsOf(calls, 'cancel_transfer')).toEqual([{ opId }]);
  });
});

describe('undo', () => {
  it('keeps the newest 50 entries and does nothing when empty', async () => {
    const calls = scriptShell({ rename_item: () => null });
    const store = readyStore();
    await store.getState().undo();
    for (let i = 0; i < 51; i += 1) store.getState()._pushUndo({ type: 'create', path: `/n${i}`, identity: `1:${i}` });
    expect(store.getState().undoStack).toHaveLength(50);
    expect(store.getState().undoStack[0]).toEqual({ type: 'create', path: '/n1', identity: '1:1' });
    expect(calls).toEqual([]);
  });

  it('renames back to the old name in the same folder, and drops a failed entry', async () => {
    const errors = silenceConsole();
    let fail = false;
    const calls = scriptShell({
      rename_item: (args) => (fail ? Promise.reject('Cannot rename: busy') : `/w/${args.newName as string}`),
      item_identity: () => '8:9',
    });
    const store = storeAt('/w');
    await store.getState().renameFile(fileEntry('/w/a.txt'), 'b.txt');
    expect(store.getState().undoStack).toEqual([{ type: 'rename', oldPath: '/w/a.txt', newPath: '/w/b.txt', identity: '8:9' }]);
    fail = true;
    await store.getState().undo();
    expect(callsOf(calls, 'rename_item')[1]).toEqual({ oldPath: '/w/b.txt', newName: 'a.txt', identity: '8:9' });
    expect(store.getState().undoStack).toEqual([]);
    expect(errors).toHaveBeenCalledWith('Undo error:', 'Cannot rename: busy');
    errors.mockRestore();
  });

  it.each([
    ['with the handles the trash answered', ['/t/info/x.txt.trashinfo', '/t/info/x.txt.2.trashinfo']],
    ['without handles where the trash gives none', ['', '']],
  ])('restores the very items that went to the trash %s', async (_label, handles) => {
    const calls = scriptShell({ delete_items: () => handles, restore_from_trash: () => null });
    const store = storeAt('/w');
    const chosen = [fileEntry('/w/x.txt'), fileEntry('/w/sub/x.txt')];
    store.setState({ selectedFiles: chosen });
    await store.getState().deleteSelected();
    expect(store.getState().selectedFiles).toEqual([]);
    await store.getState().undo();
    expect(callsOf(calls, 'restore_from_trash')).toEqual([
      { names: ['x.txt', 'x.txt'], originalPaths: ['/w/x.txt', '/w/sub/x.txt'], trashHandles: handles },
    ]);
  });

  it('records nothing for a permanent deletion and keeps the selection when deleting fails', async () => {
    const errors = silenceConsole();
    let fail = false;
    scriptShell({ delete_items: () => (fail ? Promise.reject('Cannot delete file: busy') : null) });
    const store = storeAt('/w');
    store.setState({ selectedFiles: [fileEntry('/w/a')] });
    await store.getState().deleteSelected(false);
    expect(store.getState().undoStack).toEqual([]);
    // The reload after the deletion lands before the next selection is made.
    await settle();
    fail = true;
    store.setState({ selectedFiles: [fileEntry('/w/b')] });
    await store.getState().deleteSelected(true);
    expect(store.getState().selectedFiles).toHaveLength(1);
    expect(store.getState().undoStack).toEqual([]);
    errors.mockRestore();
  });
});

describe('creating items', () => {
  it.each([
    ['a new folder in a POSIX folder', '/w', [], [{ type: 'create', path: '/w/New', identity: '3:4' }]],
    ['a new folder in a drive root', 'C:\\', [], [{ type: 'create', path: 'C:\\New', identity: '3:4' }]],
    ['a folder that already existed', '/w', ['New'], []],
  ])('records undo for %s', async (_, folder, existing, undo) => {
    const calls = scriptShell({ check_conflicts: () => existing, create_folder: () => `${folder}/New`, item_identity: () => '3:4' });
    const store = storeAt(folder);
    await store.getState().createNewFolder('New');
    expect(callsOf(calls, 'create_folder')).toEqual([{ path: folder, name: 'New' }]);
    expect(store.getState().undoStack).toEqual(undo);
  });

  it('creates nothing outside a usable folder and nothing is recorded on failure', async () => {
    const errors = silenceConsole();
    const calls = scriptShell({ create_file_cmd: () => Promise.reject('File already exists') });
    const store = storeAt('gdrive://root');
    await store.getState().createNewFile('a.txt');
    expect(calls).toEqual([]);
    const local = storeAt('/w');
    await local.getState().createNewFile('a.txt');
    expect(local.getState().undoStack).toEqual([]);
    expect(errors).toHaveBeenCalledWith('Create file error:', 'File already exists');
    errors.mockRestore();
  });
});

describe('archives', () => {
  const archivers = { winrar: null, sevenzip: '/usr/bin/7zz' };

  it.each([
    ['one item', '/work', [fileEntry('/work/report.final.docx')], 'zip', '/work/report.final.zip', null],
    ['several items', '/work', [fileEntry('/work/a'), folderEntry('/work/b')], '7z', '/work/work.7z', '/usr/bin/7zz'],
    ['several items in a drive folder', 'C:\\Work', [fileEntry('C:\\Work\\a'), fileEntry('C:\\Work\\b')], 'zip', 'C:\\Work\\Work.zip', null],
  ])('packs %s', async (_, folder, selected, format, destPath, toolPath) => {
    const calls = scriptShell({ create_archive: () => null });
    const store = storeAt(folder);
    store.setState({ selectedFiles: selected, archivers });
    await store.getState().createArchive(format);
    expect(callsOf(calls, 'create_archive')[0]).toMatchObject({ destPath, format, toolPath, sources: selected.map((f) => f.path) });
    expect(callsOf(calls, 'create_archive')[0].opId).toMatch(/^arc-/);
  });

  it.each([
    ['data.tar.gz', '/work/data.tar', '/usr/bin/7zz'],
    ['photos.zip', '/work/photos', null],
    ['old.rar', '/work/old', '/usr/bin/7zz'],
  ])('unpacks %s into %s', async (name, destDir, toolPath) => {
    const calls = scriptShell({ extract_archive: () => null });
    const store = storeAt('/work');
    store.setState({ archivers });
    await store.getState().extractArchive(fileEntry(`/elsewhere/${name}`));
    expect(callsOf(calls, 'extract_archive')[0]).toMatchObject({ archivePath: `/elsewhere/${name}`, destDir, toolPath });
  });

  it('unpacks rar without any archiver, through the back end itself', async () => {
    const calls = scriptShell({ extract_archive: () => null });
    const store = storeAt('/work');
    store.setState({ archivers: { winrar: null, sevenzip: null } });
    await store.getState().extractArchive(fileEntry('/work/old.rar'));
    expect(callsOf(calls, 'extract_archive')[0]).toMatchObject({ archivePath: '/work/old.rar', destDir: '/work/old', toolPath: null });
  });

  it.each([
    ['the folder it went into when all was unpacked', { left_out: 0, reasons: [], path: '/work/links (2)' },
      '/work/links (2)', 'saved'],
    ['what was left out and why', {
      left_out: 3,
      reasons: [{ reason: 'names that lead outside the folder', count: 1 }, { reason: 'links that point outside the folder', count: 2 }],
      path: '/work/links',
    }, '/work/links: 3 — names that lead outside the folder (1); links that point outside the folder (2)', 'leftOut'],
  ])('shows %s after unpacking', async (_, report, toast, kind) => {
    scriptShell({ extract_archive: () => report });
    const store = storeAt('/work');
    await store.getState().extractArchive(fileEntry('/work/links.zip'));
    expect(store.getState().toast).toBe(toast);
    expect(store.getState().toastKind).toBe(kind);
  });

  it.each([
    ['the archive it went into when all was packed', { left_out: 0, reasons: [], path: '/work/dir (2).zip' },
      '/work/dir (2).zip', 'saved'],
    ['what was left out, by name', {
      left_out: 6,
      reasons: [
        { reason: 'pipes (FIFOs), which hold no data to store', count: 1, names: ['dir/fifo'] },
        { reason: 'devices, which hold no data to store', count: 5, names: ['dir/a', 'dir/b', 'dir/c', 'dir/d', 'dir/e'] },
      ],
      path: '/work/dir.zip',
    }, '/work/dir.zip: 6 — pipes (FIFOs), which hold no data to store (1: dir/fifo); '
      + 'devices, which hold no data to store (5: dir/a, dir/b, dir/c, …)', 'leftOut'],
  ])('shows %s after packing', async (_, report, toast, kind) => {
    scriptShell({ create_archive: () => report });
    const store = storeAt('/work');
    store.setState({ selectedFiles: [folderEntry('/work/dir')] });
    await store.getState().createArchive('zip');
    expect(store.getState().toast).toBe(toast);
    expect(store.getState().toastKind).toBe(kind);
  });

  it('does nothing without the needed tool and reports no cancel', async () => {
    const errors = silenceConsole();
    const calls = scriptShell({ extract_archive: () => Promise.reject('CANCELLED') });
    const store = storeAt('/work');
    store.setState({ selectedFiles: [fileEntry('/work/a')] });
    await store.getState().createArchive('rar');
    await store.getState().extractArchive(fileEntry('/work/x.7z'));
    expect(calls).toEqual([]);
    await store.getState().extractArchive(fileEntry('/work/x.zip'));
    expect(store.getState().fileOp).toBeNull();
    expect(errors).not.toHaveBeenCalled();
    expect(store.getState().toast).toBeNull();
    errors.mockRestore();
  });
});

describe('failures of actions the user started', () => {
  // The action, the command that fails with the text → the console's prefix.
  it.each([
    ['a rename', 'rename_item', 'Cannot rename: victim.txt already exists', 'Rename error:',
      (store: ReturnType<typeof storeAt>) => store.getState().renameFile(fileEntry('/w/keep.txt'), 'victim.txt')],
    ['a new folder', 'create_folder', 'Cannot create folder: File exists (os error 17)', 'Create folder error:',
      (store: ReturnType<typeof storeAt>) => store.getState().createNewFolder('taken')],
    ['a new file', 'create_file_cmd', 'File already exists', 'Create file error:',
      (store: ReturnType<typeof storeAt>) => store.getState().createNewFile('a.txt')],
    ['packing', 'create_archive', 'No such file or directory (os error 2)', 'Create archive error:',
      (store: ReturnType<typeof storeAt>) => {
        store.setState({ selectedFiles: [fileEntry('/w/gone.txt')] });
        return store.getState().createArchive('zip');
      }],
    ['unpacking', 'extract_archive', 'invalid Zip archive: Not a zip archive', 'Extract archive error:',
      (store: ReturnType<typeof storeAt>) => store.getState().extractArchive(fileEntry('/w/broken.zip'))],
    ['an undo', 'transfer_items', 'Cannot create /w/u1.txt: No space left on device (os error 28)', 'Undo error:',
      (store: ReturnType<typeof storeAt>) => {
        store.setState({ undoStack: [{ type: 'move', items: [{ path: '/x/u1.txt', identity: '1:2', fromDir: '/w', name: 'u1.txt' }] }] });
        return store.getState().undo();
      }],
    ['a deletion', 'delete_items', 'Cannot move to trash: Permission denied (os error 13)', 'Delete error:',
      (store: ReturnType<typeof storeAt>) => {
        store.setState({ selectedFiles: [fileEntry('/w/locked')] });
        return store.getState().deleteSelected();
      }],
  ])('shows the text of %s that failed in the notice and logs it', async (_, command, text, prefix, act) => {
    const errors = silenceConsole();
    scriptShell({ [command]: () => Promise.reject(text) });
    const store = storeAt('/w');
    await act(store);
    expect(errors).toHaveBeenCalledWith(prefix, text);
    expect(store.getState().toast).toBe(text);
    expect(store.getState().toastKind).toBe('failure');
    errors.mockRestore();
  });
});

describe('copying a path', () => {
  it.each([
    ['the one selected item', [fileEntry('/w/a')], '/w', '/w/a'],
    ['the folder when several are selected', [fileEntry('/w/a'), fileEntry('/w/b')], '/w', '/w'],
  ])('copies %s', async (_, selected, folder, text) => {
    const calls = scriptShell({ 'plugin:clipboard-manager|write_text': () => null });
    const store = storeAt(folder);
    store.setState({ selectedFiles: selected });
    await store.getState().copyPath();
    expect(callsOf(calls, 'plugin:clipboard-manager|write_text')).toEqual([{ text }]);
    expect(store.getState().toast).toBe(text);
  });

  it('falls back to the page clipboard and copies nothing on the settings page', async () => {
    scriptShell({ 'plugin:clipboard-manager|write_text': () => Promise.reject('denied') });
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const store = storeAt('/w');
    await store.getState().copyPath();
    expect(writeText).toHaveBeenCalledWith('/w');
    store.getState().openSettings();
    await store.getState().copyPath();
    expect(writeText).toHaveBeenCalledTimes(1);
  });
});
