// Operations that change files: clipboard, transfers with the conflict question, undo,
// deletion, creation, renaming, archives and copying a path as text.
import { call, failureKind } from '../backend';
import { makeOperationId } from '../lib/operationId';
import { pathSet } from '../lib/pathSet';
import {
  containingFolder,
  isSameOrInside,
  joinPath,
  lastSegment,
  parentText,
  pathKey,
  trimTrailingSeparators,
  withoutExtension,
} from '../lib/paths';
import { TRANSLATIONS, translate } from '../i18n/translate';
import type { TranslationKey } from '../i18n/ru';
import type {
  ArchiverPaths,
  FileEntry,
  LeftOutReport,
  PackReport,
  PlacedItem,
  TransferProgress,
  TransferResult,
  UnpackReport,
} from '../lib/records';
import { copyTextToClipboard, showErrorMessage } from './shellApi';
import { MAX_UNDO_ENTRIES, SETTINGS_PATH, isCloudPath, isListable, isUsableFolder } from './defaults';
import { heldListener } from './heldListener';
import { reportNamingFailure } from './namingRefusal';
import { activeTab, logError } from './helpers';
import type { GetState, SetState } from './types';

export interface FileOpState {
  opId: string;
  isMove: boolean;
  isArchive?: boolean;
  isDownload?: boolean;
  current: string;
  files_done: number;
  files_total: number;
  bytes_done: number;
  bytes_total: number;
  op_id?: string;
}

export type ConflictAnswer = 'overwrite' | 'rename' | 'skip';

export interface ConflictQuestion {
  names: string[];
  resolve: (answer: ConflictAnswer | null) => void;
}

/** One item a step made: where, and its identity, which tells it from another item that takes
 * its name later. */
export interface MadeItem {
  path: string;
  identity: string;
}

/** One moved item: where it is now (and its identity there), the folder it came from and its
 * name there. */
export interface MovedItem extends MadeItem {
  fromDir: string;
  name: string;
}

/** One item sent to the trash: its name there, the path it was deleted from, and the trash's
 * own handle of it (empty where the trash gives none). */
export interface TrashedItem {
  name: string;
  originalPath: string;
  trashHandle: string;
}

/** Each entry acts only on the items its step made or moved, known by their identities: one that
 * is gone, or that another item took the place of, is left alone and named in the failure. */
export type UndoEntry =
  | { type: 'rename'; oldPath: string; newPath: string; identity: string }
  | { type: 'move'; items: MovedItem[] }
  | { type: 'copy'; items: MadeItem[] }
  | { type: 'create'; path: string; identity: string }
  | { type: 'delete-trash'; items: TrashedItem[] };

export interface FileClipboard {
  items: FileEntry[];
  operation: 'copy' | 'cut' | null;
}

export interface FileOpsState {
  clipboard: FileClipboard;
  /** Counts the file operations that have ended, so that other views of the disk read it again. */
  fileChanges: number;
  fileOp: FileOpState | null;
  conflictDialog: ConflictQuestion | null;
  undoStack: UndoEntry[];
  archivers: ArchiverPaths;
}

export interface FileOpsActions {
  copyToClipboard(): void;
  cutToClipboard(): void;
  paste(): Promise<void>;
  startTransfer(sources: string[], destination: string, isMove: boolean): Promise<boolean>;
  moveFilesToPath(paths: string[], destination: string): Promise<boolean>;
  cancelTransfer(): void;
  _mergeProgress(progress: TransferProgress): void;
  /** Merges the back end's progress events into the running operation from now on (once, however often asked). */
  listenToProgress(): void;
  stopListeningToProgress(): void;
  _pushUndo(entry: UndoEntry): void;
  undo(): Promise<void>;
  deleteSelected(toTrash?: boolean): Promise<void>;
  createNewFolder(name: string): Promise<void>;
  createNewFile(name: string): Promise<void>;
  renameFile(entry: FileEntry, newName: string): Promise<void>;
  detectArchivers(): Promise<void>;
  createArchive(format?: string): Promise<void>;
  extractArchive(entry: FileEntry): Promise<void>;
  copyPath(): Promise<void>;
  /** Runs one operation that holds `fileOp`, after those requested before it have ended. */
  runOperation<T>(work: () => Promise<T>): Promise<T>;
}

export type FileOpsSlice = FileOpsState & FileOpsActions;

export const selectFileOp = (state: FileOpsState) => state.fileOp;
export const selectOperationRuns = (state: FileOpsState) => state.fileOp !== null;
export const selectFileChanges = (state: FileOpsState) => state.fileChanges;
export const selectConflictQuestion = (state: FileOpsState) => state.conflictDialog;
export const selectArchivers = (state: FileOpsState) => state.archivers;
export const selectClipboardEmpty = (state: FileOpsState) => state.clipboard.items.length === 0;
/** Whether the item at `path` waits on the clipboard to be moved; one item's view redraws only when that changes. */
export const selectIsCut = (path: string) => (state: FileOpsState) =>
  state.clipboard.operation === 'cut' && pathSet(state.clipboard.items).has(path);

/** The transfer engine's own refusal, shown before it is asked. */
const FOLDER_INTO_ITSELF = 'Cannot copy a folder into itself';

type FailureReport = (prefix: string, error: unknown) => void;
/** Moves `items` back into `folder` under their names there; rejects with what stood in the way. */
type MoveBack = (items: MovedItem[], folder: string) => Promise<void>;

/** Undoes one entry; resolves when every command of it has answered, reporting failures. */
async function runUndo(entry: UndoEntry, report: FailureReport, moveBack: MoveBack): Promise<void> {
  const attempt = (command: Promise<unknown>) => command.catch((error) => report('Undo error:', error));
  switch (entry.type) {
    case 'rename':
      await attempt(
        call('rename_item', { oldPath: entry.newPath, newName: lastSegment(entry.oldPath), identity: entry.identity }),
      );
      return;
    case 'move':
      // Items may have come from several folders (a move out of search results): each goes home.
      for (const [fromDir, items] of groupByFolder(entry.items)) {
        await attempt(moveBack(items, fromDir));
      }
      return;
    case 'copy':
      await attempt(trashMade(entry.items));
      return;
    case 'create':
      await attempt(trashMade([entry]));
      return;
    case 'delete-trash':
      await attempt(call('restore_from_trash', {
        names: entry.items.map((item) => item.name),
        originalPaths: entry.items.map((item) => item.originalPath),
        trashHandles: entry.items.map((item) => item.trashHandle),
      }));
      return;
  }
}

/** Sends `items` to the trash, each only while it is the item made then. */
function trashMade(items: MadeItem[]) {
  return call('delete_items', { paths: items.map((item) => item.path), toTrash: true, identities: items.map((item) => item.identity) });
}

/** "Cannot move: a, b already exist in /w"; a count where the names are not all known. */
function staysText(taken: string[], skipped: number, folder: string): string {
  if (taken.length !== skipped) {
    return `Cannot move: ${skipped === 1 ? '1 item already exists' : `${skipped} items already exist`} in ${folder}`;
  }
  return `Cannot move: ${taken.join(', ')} ${taken.length === 1 ? 'already exists' : 'already exist'} in ${folder}`;
}

function groupByFolder(items: MovedItem[]): Map<string, MovedItem[]> {
  const groups = new Map<string, MovedItem[]>();
  for (const item of items) groups.set(item.fromDir, [...(groups.get(item.fromDir) ?? []), item]);
  return groups;
}

function startedOperation(opId: string, current: string, kind: Partial<FileOpState> = {}): FileOpState {
  return { opId, isMove: false, ...kind, current, files_done: 0, files_total: 0, bytes_done: 0, bytes_total: 0 };
}

function archiveTool(format: string, archivers: ArchiverPaths): string | null {
  if (format === 'rar') return archivers.winrar;
  if (format === '7z') return archivers.sevenzip;
  return null;
}

/** How many names of one reason the notice shows. */
const NAMES_SHOWN = 3;

/** "2: a, b", or "5: a, b, c, …" where more were left out than are named; the count alone
 * where no names came. */
function countWithNames(count: number, names: string[] | undefined): string {
  if (!names?.length) return String(count);
  const more = count > Math.min(names.length, NAMES_SHOWN) ? ', …' : '';
  return `${count}: ${names.slice(0, NAMES_SHOWN).join(', ')}${more}`;
}

/** "3 — links that point outside the folder (2); …", or nothing when nothing was left out. */
function leftOutText(report: LeftOutReport): string {
  if (!(report.left_out > 0)) return '';
  const reasons = report.reasons.map(({ reason, count, names }) => `${reason} (${countWithNames(count, names)})`);
  return `${report.left_out} — ${reasons.join('; ')}`;
}

/** What a copy or move did not carry: each item left out under its reason, and the items that
 * stayed because their names were taken under `skippedReason`. */
export function transferLeftOut(result: TransferResult, skippedReason: string): LeftOutReport {
  const byReason = new Map<string, string[]>();
  for (const { path, reason } of result.leftOut ?? []) byReason.set(reason, [...(byReason.get(reason) ?? []), lastSegment(path)]);
  const reasons = [...byReason].map(([reason, names]) => ({ reason, count: names.length, names }));
  const skippedOnConflict = result.skipped - (result.leftOut?.length ?? 0);
  const stayed = (result.stayed ?? []).map(lastSegment);
  if (skippedOnConflict > 0) reasons.unshift({ reason: skippedReason, count: skippedOnConflict, names: stayed });
  return { left_out: result.skipped, reasons };
}

type Translate = (key: TranslationKey) => string;

/** What the message of a transfer a failure stopped says: why, what it left out before, which
 * items it carried and stay, and how many of the rest it did not (for a move, which stay where
 * they were). */
export function stoppedTransferText(result: TransferResult, isMove: boolean, t: Translate): string {
  const lines = [result.failure ?? ''];
  const leftOut = leftOutText(transferLeftOut(result, t('fileop.alreadyExists')));
  if (leftOut) lines.push(`${t('toast.leftOut')} ${leftOut}`);
  const carriedNames = result.carriedPaths?.map(lastSegment);
  // What a move left out, or whose name was taken, stays at its source too, but is named above.
  const namedAbove = new Set([...(result.leftOut ?? []).map(({ path }) => path), ...(result.stayed ?? [])]);
  const restNames = isMove ? result.stillAtSource?.filter((path) => !namedAbove.has(path)).map(lastSegment) : undefined;
  lines.push(`${t(isMove ? 'fileop.movedBeforeFailure' : 'fileop.copiedBeforeFailure')} ${countWithNames(result.carried ?? 0, carriedNames)}`);
  lines.push(`${t(isMove ? 'fileop.notMoved' : 'fileop.notCopied')} ${countWithNames(result.notCarried ?? 0, restNames)}`);
  return lines.join('\n');
}

/** Zip, and rar without an archiver of its own, need no tool. */
function unpackedByTheBackEnd(archivePath: string): boolean {
  const lower = archivePath.toLowerCase();
  return lower.endsWith('.zip') || lower.endsWith('.rar');
}

function extractTool(archivePath: string, archivers: ArchiverPaths): string | null {
  const lower = archivePath.toLowerCase();
  if (lower.endsWith('.rar')) return archivers.winrar ?? archivers.sevenzip;
  if (lower.endsWith('.zip')) return null;
  return archivers.sevenzip;
}

export function createFileOpsSlice(set: SetState, get: GetState): FileOpsSlice {
  let operations: Promise<unknown> = Promise.resolve();
  const progressEvents = heldListener('transfer-progress', (progress) => get()._mergeProgress(progress));

  const activeFolder = () => activeTab(get())?.path ?? '';

  /** Says what an operation into `place` left out; false when it left out nothing. */
  const showLeftOut = (place: string, report: LeftOutReport) => {
    const leftOut = leftOutText(report);
    if (leftOut) get().showLeftOut(`${place}: ${leftOut}`);
    return leftOut !== '';
  };

  /** Where the archive or the unpacked folder went (which may be "name (2)"), and what was left out. */
  const showArchiveResult = (report: PackReport | UnpackReport | null) => {
    if (report && !showLeftOut(report.path, report)) get().showSaved(report.path);
  };

  /** Files have changed: every view of the disk reads it again, the active tab's list at once. */
  const reload = async () => {
    set({ fileChanges: get().fileChanges + 1 });
    const path = activeFolder();
    if (isListable(path)) await get().loadDirectory(path);
  };

  const reportFailure: FailureReport = (prefix, error) => get().reportFailure(prefix, error);

  /** The identity of the item at `path`; none where it cannot be had, and then nothing is undone. */
  const identityOf = (path: string) => call('item_identity', { path }).catch(() => null);

  /** Records the undo of the item just made at `path`, known by its identity. */
  const pushCreated = async (path: string) => {
    const identity = await identityOf(path);
    if (identity) get()._pushUndo({ type: 'create', path, identity });
  };

  const askAboutConflicts = (names: string[]) =>
    new Promise<ConflictAnswer | null>((resolve) => set({ conflictDialog: { names, resolve } })).finally(() =>
      set({ conflictDialog: null }),
    );

  /** The policy of a transfer to another folder, or null when the user cancelled. */
  const choosePolicy = async (sources: string[], destination: string) => {
    const names = await call('check_conflicts', { sources, destination }).catch((): string[] => []);
    // Nothing was found to replace, so nothing is: an item that arrives meanwhile (another
    // window's paste, say) stays, and this one stays where it is, as the notice then says.
    if (names.length === 0) return { policy: 'skip' as const, names, asked: false };
    const answer = await askAboutConflicts(names);
    return answer ? { policy: answer, names, asked: true } : null;
  };

  const t: Translate = (key) => translate(TRANSLATIONS, get().language, key);

  /** Undo for the items a transfer made, under the names they got; none when nothing was made. */
  const undoForTransfer = (placed: PlacedItem[], isMove: boolean): UndoEntry | null => {
    if (placed.length === 0) return null;
    if (!isMove) return { type: 'copy', items: placed.map(({ path, identity }) => ({ path, identity })) };
    const items = placed.map(({ source, path, identity }) => ({ path, identity, fromDir: containingFolder(source), name: lastSegment(source) }));
    return { type: 'move', items };
  };

  /**
   * The undo of a move goes through the transfer engine, as the move did: links come back as
   * links, and the panel shows its progress and can cancel it. What took an item's place
   * meanwhile is never replaced; the item stays, and the failure names it.
   */
  const moveBack: MoveBack = (items, folder) =>
    get().runOperation(async () => {
      const opId = makeOperationId('op-');
      set({ fileOp: startedOperation(opId, '', { isMove: true }) });
      const refusals: string[] = [];
      try {
        const result = await call('transfer_items', {
          opId,
          sources: items.map((item) => item.path),
          destination: folder,
          isMove: true,
          conflict: 'skip',
          expectedIdentities: items.map((item) => item.identity),
        });
        if (result.failure) throw result.failure;
        if (result.otherItems?.length) refusals.push(`Left alone: ${result.otherItems.join(', ')} (no longer the items moved there)`);
        if (result.skipped > 0) refusals.push(staysText((result.stayed ?? []).map(lastSegment), result.skipped, folder));
        // An item placed under a new name (another stood at its own then) takes its own name back.
        for (const placed of result.placed ?? []) {
          const name = items.find((item) => item.path === placed.source)?.name;
          if (!name || name === lastSegment(placed.path)) continue;
          await call('rename_item', { oldPath: placed.path, newName: name, identity: placed.identity }).catch((error) =>
            refusals.push(String(error)),
          );
        }
      } finally {
        set({ fileOp: null });
      }
      if (refusals.length > 0) throw refusals.join('; ');
    });

  const transfer = async (sources: string[], destination: string, isMove: boolean): Promise<boolean> => {
    if (get().fileOp) return false;
    const destinationKey = pathKey(destination);
    const withinOneFolder = sources.every((source) => pathKey(parentText(trimTrailingSeparators(source))) === destinationKey);
    if (withinOneFolder && isMove) return false;
    let policy: ConflictAnswer = 'rename';
    let conflictNames: string[] = [];
    // Without a question (no names found, or the check failed) nothing shows the names were
    // free, so there is nothing safe to take back.
    let undoable = false;
    if (!withinOneFolder) {
      const choice = await choosePolicy(sources, destination);
      if (!choice) return false;
      policy = choice.policy;
      conflictNames = choice.names;
      undoable = choice.asked;
    }
    const opId = makeOperationId('op-');
    set({ fileOp: startedOperation(opId, '', { isMove }) });
    // "Replace" replaces only what the user was asked about: any other name taken by then stays.
    const replaceNames = policy === 'overwrite' ? { replaceNames: conflictNames } : {};
    try {
      const result = await call('transfer_items', { opId, sources, destination, isMove, conflict: policy, ...replaceNames });
      if (result.failure) {
        logError('Transfer error:', result.failure);
        await showErrorMessage(stoppedTransferText(result, isMove, t)).catch(() => undefined);
        return false;
      }
      showLeftOut(destination, transferLeftOut(result, t('fileop.alreadyExists')));
      // What replaced an item cannot give it back.
      const entry = undoable && policy !== 'overwrite' ? undoForTransfer(result.placed ?? [], isMove) : null;
      if (entry) get()._pushUndo(entry);
      return true;
    } catch (error) {
      logError('Transfer error:', error);
      await showErrorMessage(String(error)).catch(() => undefined);
      return false;
    } finally {
      set({ fileOp: null });
      void reload();
    }
  };

  return {
    clipboard: { items: [], operation: null },
    fileChanges: 0,
    fileOp: null,
    conflictDialog: null,
    undoStack: [],
    archivers: { winrar: null, sevenzip: null },

    runOperation<T>(work: () => Promise<T>): Promise<T> {
      const turn = operations.then(work);
      operations = turn.catch(() => undefined);
      return turn;
    },

    copyToClipboard() {
      const selected = get().selectedFiles;
      if (selected.length > 0) set({ clipboard: { items: selected.slice(), operation: 'copy' } });
    },

    cutToClipboard() {
      const selected = get().selectedFiles;
      if (selected.length > 0) set({ clipboard: { items: selected.slice(), operation: 'cut' } });
    },

    async paste() {
      const tab = activeTab(get());
      const clipboard = get().clipboard;
      if (!tab || clipboard.items.length === 0) return;
      const isCut = clipboard.operation === 'cut';
      const done = await get().startTransfer(clipboard.items.map((item) => item.path), tab.path, isCut);
      // A clipboard filled anew while this paste waited or ran is not this paste's to empty.
      if (done && isCut && get().clipboard === clipboard) set({ clipboard: { items: [], operation: null } });
    },

    async startTransfer(sources, destination, isMove) {
      if (sources.length === 0 || !destination || isCloudPath(destination) || destination === SETTINGS_PATH) return false;
      if (sources.some(isCloudPath)) return false;
      // A folder pasted into itself or below it is refused as a drop there is, before any command.
      if (sources.some((source) => isSameOrInside(destination, source))) {
        logError('Transfer error:', FOLDER_INTO_ITSELF);
        await showErrorMessage(FOLDER_INTO_ITSELF).catch(() => undefined);
        return false;
      }
      return get().runOperation(() => transfer(sources, destination, isMove));
    },

    moveFilesToPath(paths, destination) {
      return get().startTransfer(paths, destination, true);
    },

    cancelTransfer() {
      const op = get().fileOp;
      if (op) call('cancel_transfer', { opId: op.opId }).catch(() => undefined);
    },

    _mergeProgress(progress) {
      const op = get().fileOp;
      if (op && op.opId === progress.op_id) set({ fileOp: { ...op, ...progress } });
    },

    listenToProgress: () => progressEvents.start(),
    stopListeningToProgress: () => progressEvents.stop(),

    _pushUndo(entry) {
      set({ undoStack: [...get().undoStack, entry].slice(-MAX_UNDO_ENTRIES) });
    },

    async undo() {
      const stack = get().undoStack;
      if (stack.length === 0) return;
      const entry = stack[stack.length - 1];
      set({ undoStack: stack.slice(0, -1) });
      await runUndo(entry, reportFailure, moveBack);
      void reload();
    },

    async deleteSelected(toTrash = true) {
      const selected = get().selectedFiles;
      if (selected.length === 0) return;
      let trashHandles: string[] | null;
      try {
        trashHandles = await call('delete_items', {
          paths: selected.map((file) => file.path),
          toTrash,
        });
      } catch (error) {
        reportFailure('Delete error:', error);
        return;
      }
      if (toTrash) {
        // The handles let undo give back exactly these items, not others of their names.
        get()._pushUndo({
          type: 'delete-trash',
          items: selected.map((file, i) => ({
            name: file.name,
            originalPath: file.path,
            trashHandle: trashHandles?.[i] ?? '',
          })),
        });
      }
      void reload();
      set({ selectedFiles: [] });
    },

    async createNewFolder(name) {
      const folder = activeFolder();
      if (!isUsableFolder(folder)) return;
      const path = joinPath(folder, name);
      // create_folder also succeeds on an existing folder, which undo must never remove.
      const existing = await call('check_conflicts', { sources: [path], destination: folder }).catch(() => null);
      try {
        await call('create_folder', { path: folder, name });
      } catch (error) {
        reportNamingFailure(get(), 'createFolder', 'Create folder error:', error);
        return;
      }
      if (existing && existing.length === 0) await pushCreated(path);
      await reload();
    },

    async createNewFile(name) {
      const folder = activeFolder();
      if (!isUsableFolder(folder)) return;
      try {
        await call('create_file_cmd', { path: folder, name });
      } catch (error) {
        reportNamingFailure(get(), 'createFile', 'Create file error:', error);
        return;
      }
      await pushCreated(joinPath(folder, name));
      await reload();
    },

    async renameFile(entry, newName) {
      let newPath: string;
      try {
        newPath = await call('rename_item', { oldPath: entry.path, newName });
      } catch (error) {
        reportNamingFailure(get(), 'rename', 'Rename error:', error);
        return;
      }
      // A rename keeps the item's identity: its undo renames back only that item.
      const identity = await identityOf(newPath);
      if (identity) get()._pushUndo({ type: 'rename', oldPath: entry.path, newPath, identity });
      void reload();
    },

    async detectArchivers() {
      try {
        set({ archivers: await call('detect_archivers') });
      } catch {
        // Without the answer only zip is offered.
      }
    },

    async createArchive(format = 'zip') {
      const folder = activeFolder();
      const selected = get().selectedFiles;
      if (selected.length === 0 || !isUsableFolder(folder)) return;
      const tool = archiveTool(format, get().archivers);
      if (format !== 'zip' && !tool) return;
      const base = selected.length === 1 ? withoutExtension(selected[0].name) : lastSegment(folder) || 'archive';
      const sources = selected.map((file) => file.path);
      const destPath = joinPath(folder, `${base}.${format}`);
      await get().runOperation(async () => {
        if (get().fileOp) return;
        const opId = makeOperationId('arc-');
        set({ fileOp: startedOperation(opId, `${base}.${format}`, { isArchive: true }) });
        try {
          const report = await call('create_archive', { opId, sources, destPath, format, toolPath: tool });
          showArchiveResult(report);
        } catch (error) {
          if (failureKind(error) !== 'cancelled') reportFailure('Create archive error:', error);
        } finally {
          set({ fileOp: null });
        }
        // Also after a failure, so that the list shows the folder as it is.
        await reload();
      });
    },

    async extractArchive(entry: FileEntry) {
      const folder = activeFolder();
      if (!entry.path || !isUsableFolder(folder)) return;
      const tool = extractTool(entry.path, get().archivers);
      if (!unpackedByTheBackEnd(entry.path) && !tool) return;
      const destDir = joinPath(folder, withoutExtension(entry.name || 'extracted'));
      await get().runOperation(async () => {
        if (get().fileOp) return;
        const opId = makeOperationId('ext-');
        set({ fileOp: startedOperation(opId, entry.name, { isArchive: true }) });
        try {
          const report = await call('extract_archive', {
            opId,
            archivePath: entry.path,
            destDir,
            toolPath: tool,
          });
          showArchiveResult(report);
        } catch (error) {
          if (failureKind(error) !== 'cancelled') reportFailure('Extract archive error:', error);
        } finally {
          set({ fileOp: null });
        }
        // Also after a failure or a cancel: what was unpacked before it stays.
        await reload();
      });
    },

    async copyPath() {
      const selected = get().selectedFiles;
      const folder = activeFolder();
      const text = selected.length === 1 ? selected[0].path : isListable(folder) ? folder : '';
      if (!text) return;
      try {
        await copyTextToClipboard(text);
      } catch (errors) {
        console.error('Copy path error:', ...(errors as unknown[]));
        return;
      }
      get().showToast(text);
    },
  };
}
