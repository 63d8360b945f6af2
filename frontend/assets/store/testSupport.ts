// Helpers for the store's tests: a scripted back end behind the mocked bridge, entries, gates.
// Each test file mocks '../bridge' itself (vi.mock is hoisted per file).
import { vi } from 'vitest';
import * as bridge from '../bridge';
import { lastSegment } from '../lib/paths';
import type { FileEntry } from '../lib/records';
import { createAppStore } from './index';
import type { FileOpState } from './types';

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

/** Routes every command to `handlers` (over the quiet defaults) and records the calls in order. */
export function scriptBackend(handlers: Record<string, Handler> = {}): Call[] {
  const calls: Call[] = [];
  const table = { ...quietHandlers, ...handlers };
  vi.mocked(bridge.invokeCommand).mockImplementation(async (name: string, args: Record<string, unknown> = {}) => {
    calls.push({ name, args });
    const handler = table[name];
    if (!handler) throw `no answer scripted for ${name}`;
    return handler(args) as never;
  });
  return calls;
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
    modified: '',
    modified_sort: '',
    created: '',
    extension: dot > 0 ? name.slice(dot + 1).toLowerCase() : '',
    mime_type: 'application/octet-stream',
    is_symlink: false,
    readonly: false,
    ...overrides,
  };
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
