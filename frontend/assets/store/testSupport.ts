// Helpers for the page's tests: a scripted shell behind the real bridge, entries, gates, stores.
import { lastSegment } from '../lib/paths';
import { type FileEntry, type ListingAnswer, type ListingRow, ROW_FLAGS } from '../lib/records';
import { createAppStore } from './index';
import type { FileOpState } from './fileOpsSlice';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface Call {
  name: string;
  args: Record<string, unknown>;
}

/** Answers that let a store run without touching anything. */
const quietHandlers: Record<string, Handler> = {
  save_session: () => null,
  save_bookmarks: () => null,
  read_directory: () => [],
  set_app_icon: () => null,
  detect_archivers: () => ({ winrar: null, sevenzip: null }),
  check_conflicts: () => [],
};

type Listener = (payload: unknown) => void;

let listeners: { event: string; handler: Listener }[] = [];
let channels = new Map<number, Listener>();

/** Seconds since 1970 of a local "YYYY-MM-DD HH:MM:SS"; 0 for the empty text. */
function secondsOfSortText(text: string): number {
  if (text === '') return 0;
  const match = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(text);
  if (!match) throw new Error(`not a sort text of a time: ${text}`);
  const [year, month, day, hour, minute, second] = match.slice(1).map(Number);
  return new Date(year, month - 1, day, hour, minute, second).getTime() / 1000;
}

/**
 * `entries` as the back end sends a listing of `folder` (their own folder where they have one):
 * what the page makes of it are these entries again, so long as each has a sort text of its
 * modified time (or none) and created either empty or the display text of a time.
 */
export function listingAnswer(folder: string, entries: FileEntry[]): ListingAnswer {
  const prefixes = new Set(entries.map((entry) => entry.path.slice(0, entry.path.length - entry.name.length)));
  if (prefixes.size > 1) throw new Error(`a listing holds the entries of one folder, not of ${[...prefixes].join(', ')}`);
  const prefix = prefixes.size === 1 ? [...prefixes][0] : folder;
  const kinds: [string, string][] = [];
  const kindOf = (entry: FileEntry) => {
    let at = kinds.findIndex(([extension, mime]) => extension === entry.extension && mime === entry.mime_type);
    if (at < 0) at = kinds.push([entry.extension, entry.mime_type]) - 1;
    return at;
  };
  const createdSeconds = (created: string) => {
    if (created === '') return null;
    const match = /^(\d{2})\.(\d{2})\.(\d{4}) (\d{2}):(\d{2})$/.exec(created);
    if (!match) throw new Error(`not a display text of a time: ${created}`);
    return secondsOfSortText(`${match[3]}-${match[2]}-${match[1]} ${match[4]}:${match[5]}:00`);
  };
  const rows = entries.map((entry): ListingRow => {
    const flags =
      (entry.is_dir ? ROW_FLAGS.folder : 0) |
      (entry.is_hidden ? ROW_FLAGS.hidden : 0) |
      (entry.is_symlink ? ROW_FLAGS.link : 0) |
      (entry.readonly ? ROW_FLAGS.readonly : 0);
    return [entry.name, flags, entry.size, secondsOfSortText(entry.modified_sort), createdSeconds(entry.created), kindOf(entry)];
  });
  return [{ folder: prefix, kinds }, ...rows];
}

/**
 * Installs a fake `window.__shell` that answers commands from `handlers` (over the quiet defaults;
 * a thrown value rejects the call, an unscripted command rejects as the shell does; a listing's
 * entries go as `listingAnswer` sends them) and records every call in order. Events and channel messages reach the page through `emit` and `send`.
 */
export function scriptShell(handlers: Record<string, Handler> = {}, { label = 'main' } = {}): Call[] {
  const calls: Call[] = [];
  const table = { ...quietHandlers, ...handlers };
  listeners = [];
  channels = new Map();
  let nextChannel = 1;
  window.__shell = {
    label,
    invoke: async (name, args = {}, take) => {
      calls.push({ name, args });
      const handler = table[name];
      if (!handler) throw `Command ${name} not found`;
      const answer = await handler(args);
      const value = name === 'read_directory' ? listingAnswer(String(args.path), answer as FileEntry[]) : answer;
      // Taken whole, as the shell hands over an answer that fits one piece.
      return take ? take(value as unknown[]) : value;
    },
    listen: (event, handler) => {
      const entry = { event, handler };
      listeners.push(entry);
      return Promise.resolve(() => {
        listeners = listeners.filter((other) => other !== entry);
      });
    },
    channel: (handler) => {
      const id = nextChannel++;
      channels.set(id, handler);
      return id;
    },
    closeChannel: (id) => {
      channels.delete(id);
    },
  };
  return calls;
}

/** Takes the fake shell away again. */
export function removeShell(): void {
  delete window.__shell;
  listeners = [];
  channels = new Map();
}

/** What the shell's event does in the page: every listener of `event` gets `payload`. */
export function emit(event: string, payload: unknown): void {
  for (const listener of listeners.filter((entry) => entry.event === event)) listener.handler(payload);
}

/** The events the page listens to now, in the order it began. */
export function listenedEvents(): string[] {
  return listeners.map((entry) => entry.event);
}

/** What the shell's channel message does in the page. */
export function send(channel: number, payload: unknown): void {
  channels.get(channel)?.(payload);
}

/** The channels the page holds open. */
export function openChannels(): number[] {
  return [...channels.keys()];
}

export function namesOf(calls: Call[]): string[] {
  return calls.map((call) => call.name);
}

export function callsOf(calls: Call[], name: string): Record<string, unknown>[] {
  return calls.filter((call) => call.name === name).map((call) => call.args);
}

export function fileEntry(path: string, overrides: Partial<FileEntry> = {}): FileEntry {
  const name = lastSegment(path) || path;
  const dot = name.lastIndexOf('.');
  return {
    name,
    path,
    is_dir: false,
    is_hidden: false,
    size: 0,
    modified: '01.01.2024 00:00',
    modified_sort: '2024-01-01 00:00:00',
    created: '',
    extension: dot > 0 ? name.slice(dot + 1).toLowerCase() : '',
    mime_type: 'application/octet-stream',
    is_symlink: false,
    readonly: false,
    ...overrides,
  };
}

/**
 * The fields of `entry` that the views read, as a plain record: a listing's records make some of
 * them when they are read, so they are compared by these.
 */
export function entryFields(entry: FileEntry): FileEntry {
  const { name, path, is_dir, is_hidden, size, modified, modified_sort, created, extension, mime_type, is_symlink, readonly } = entry;
  return { name, path, is_dir, is_hidden, size, modified, modified_sort, created, extension, mime_type, is_symlink, readonly };
}

export function folderEntry(path: string): FileEntry {
  return fileEntry(path, { is_dir: true, extension: '' });
}

/** A running copy three files into ten, with `change` on top. */
export function fileOp(change: Partial<FileOpState> = {}): FileOpState {
  return { opId: 'op-1', isMove: false, current: 'a.bin', files_done: 3, files_total: 10, bytes_done: 0, bytes_total: 0, ...change };
}

/** A promise that a test resolves or rejects when it wants to. */
export function gate<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise callback run. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** A fresh store whose session counts as read, so that saves reach the back end. */
export function readyStore() {
  const store = createAppStore();
  store.setState({ _sessionLoaded: true, initialized: true });
  return store;
}

/** A store whose active tab shows `path` (without having asked for a listing). */
export function storeAt(path: string, files: FileEntry[] = []) {
  const store = readyStore();
  const tab = store.getState().tabs[0];
  store.setState({ tabs: [{ ...tab, path, history: [path], historyIndex: 0 }], files });
  return store;
}
