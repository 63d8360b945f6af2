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
import type {
  ArchiverPaths,
  FileEntry,
  LeftOutReport,
  PackReport,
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

/** One moved item: where it is now and the folder it came from. */
export interface MovedItem {
  path: string;
  fromDir: string;
}

/** One item sent to the trash: its name there, the path it was deleted from, and the trash's
 * own handle of it (empty where the trash gives none). */
export interface TrashedItem {
  name: string;
  originalPath: string;
  trashHandle: string;
}

export type UndoEntry =
  | { type: 'rename'; oldPath: string; newPath: string }
  | { type: 'move'; items: MovedItem[] }
  | { type: 'copy'; createdPaths: string[] }
  | { type: 'create'; path: string }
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
/** Moves `sources` back into `folder`; rejects with what stood in the way. */
type MoveBack = (sources: string[], folder: string) => Promise<void>;

/** Undoes one entry; resolves when every command of it has answered, reporting failures. */
async function runUndo(entry: UndoEntry, report: FailureReport, moveBack: MoveBack): Promise<void> {
  const attempt = (command: Promise<unknown>) => command.catch((error) => report('Undo error:', error));
  switch (entry.type) {
    case 'rename':
      await attempt(call('rename_item', { oldPath: entry.newPath, newName: lastSegment(entry.oldPath) }));
      return;
    case 'move':
      // Items may have come from several folders (a move out of search results): each goes home.
      for (const [fromDir, paths] of groupByFolder(entry.items)) {
        await attempt(moveBack(paths, fromDir));
      }
      return;
    case 'copy':
      await attempt(call('delete_items', { paths: entry.createdPaths, toTrash: true }));
      return;
    case 'create':
      await attempt(call('delete_items', { paths: [entry.path], toTrash: true }));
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

/** "Cannot move: a, b already exist in /w"; a count where the names were not known before. */
function staysText(taken: string[], skipped: number, folder: string): string {
  if (taken.length !== skipped) {
    return `Cannot move: ${skipped === 1 ? '1 item already exists' : `${skipped} items already exist`} in ${folder}`;
  }
  return `Cannot move: ${taken.join(', ')} ${taken.length === 1 ? 'already exists' : 'already exist'} in ${folder}`;
}

function groupByFolder(items: MovedItem[]): Map<string, string[]> {
  const groups = new Map<string, string[]>();
  for (const item of items) groups.set(item.fromDir, [...(groups.get(item.fromDir) ?? []), item.path]);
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

/** What a copy or move did not carry: each item left out under its reason, and the sources
 * skipped on a conflict (`skippedNames`, where known) under `skippedReason`. */
export function transferLeftOut(result: TransferResult, skippedNames: string[], skippedReason: string): LeftOutReport {
  const byReason = new Map<string, string[]>();
  for (const { path, reason } of result.leftOut ?? []) byReason.set(reason, [...(byReason.get(reason) ?? []), lastSegment(path)]);
  const reasons = [...byReason].map(([reason, names]) => ({ reason, count: names.length, names }));
  const skippedOnConflict = result.skipped - (result.leftOut?.length ?? 0);
  if (skippedOnConflict > 0) reasons.unshift({ reason: skippedReason, count: skippedOnConflict, names: skippedNames });
  return { left_out: result.skipped, reasons };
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

  /** Undo for the items a transfer created; none when it may have replaced something. */
  const undoForTransfer = (sources: string[], destination: string, isMove: boolean, policy: ConflictAnswer, names: string[]) => {
    // An overwrite may have replaced items.
    if (policy === 'overwrite') return null;
    const created = sources
      .filter((source) => !names.includes(lastSegment(source)))
      .map((source) => ({ path: joinPath(destination, lastSegment(source)), fromDir: containingFolder(source) }));
    if (created.length === 0) return null;
    const entry: UndoEntry = isMove
      ? { type: 'move', items: created }
      : { type: 'copy', createdPaths: created.map((item) => item.path) };
    return entry;
  };

  /**
   * The undo of a move goes through the transfer engine, as the move did: links come back as
   * links, and the panel shows its progress and can cancel it. What took an item's place
   * meanwhile is never replaced; the item stays, and the failure names it.
   */
  const moveBack: MoveBack = (sources, folder) =>
    get().runOperation(async () => {
      const taken = await call('check_conflicts', { sources, destination: folder }).catch((): string[] => []);
      const opId = makeOperationId('op-');
      set({ fileOp: startedOperation(opId, '', { isMove: true }) });
      try {
        const { skipped } = await call('transfer_items', { opId, sources, destination: folder, isMove: true, conflict: 'skip' });
        if (skipped > 0) throw staysText(taken, skipped, folder);
      } finally {
        set({ fileOp: null });
      }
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
    try {
      const result = await call('transfer_items', { opId, sources, destination, isMove, conflict: policy });
      const skippedNames = policy === 'skip' ? conflictNames : [];
      showLeftOut(destination, transferLeftOut(result, skippedNames, translate(TRANSLATIONS, get().language, 'fileop.alreadyExists')));
      const entry = undoable ? undoForTransfer(sources, destination, isMove, policy, conflictNames) : null;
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
      if (existing && existing.length === 0) get()._pushUndo({ type: 'create', path });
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
      get()._pushUndo({ type: 'create', path: joinPath(folder, name) });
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
      get()._pushUndo({ type: 'rename', oldPath: entry.path, newPath });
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
