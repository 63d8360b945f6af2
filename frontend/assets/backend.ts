// The page's typed door to the back end: every command it sends, with the arguments the back
// end reads and the answer it gives, every event it listens to with its payload, and the kinds
// of failure the page acts on. Names and shapes are the back end's (camelCase arguments,
// snake_case records); a failure rejects with the back end's text, which is what is shown.
import { invokeCommand, invokeCommandInPieces, listenEvent, type Unlisten } from './bridge';
import type {
  ArchiverPaths,
  CliTarget,
  DriveInfo,
  GoogleFile,
  GoogleTokens,
  ListingAnswer,
  QuickAccessItem,
  RevealTarget,
  TextPreview,
  TransferProgress,
  SearchAnswer,
  TransferResult,
  PackReport,
  UnpackReport,
  WinIntegrationStatus,
} from './lib/records';

/** A command that reads no argument. */
type NoArgs = undefined;

/** Options of a web-view window the shell opens. */
export interface WindowOptions {
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  decorations: boolean;
  resizable: boolean;
  center: boolean;
}

/** Options of a further window beyond the page's usual ones (the drag ghost uses them). */
export interface ExtraWindowOptions {
  x?: number;
  y?: number;
  transparent?: boolean;
  shadow?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
  focus?: boolean;
}

/** A named group of file extensions the open dialog offers. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** The window a window operation acts on: the one labelled, or the page's own. */
type WindowTarget = { label?: string };

/** The window operations that take nothing but their target and answer nothing. */
export type WindowOperation = 'start_dragging' | 'toggle_maximize' | 'minimize' | 'close' | 'show' | 'hide';

type WindowOperations = { [Operation in WindowOperation as `plugin:window|${Operation}`]: { args: WindowTarget; result: null } };

/** Every command the page sends: its arguments and its answer. */
export interface Commands extends WindowOperations {
  // Folders, search and places.
  read_directory: { args: { path: string; showHidden: boolean }; result: ListingAnswer };
  search_files: {
    args: {
      path: string;
      query: string;
      maxResults: number;
      minSize: number | null;
      maxSize: number | null;
      dateFrom: string | null;
      dateTo: string | null;
      fileTypes: string[] | null;
    };
    result: SearchAnswer;
  };
  calculate_dir_size: { args: { path: string }; result: number };
  get_drives: { args: NoArgs; result: DriveInfo[] };
  get_quick_access: { args: NoArgs; result: QuickAccessItem[] };
  get_parent_path: { args: { path: string }; result: string | null };
  resolve_reveal_target: { args: { path: string }; result: RevealTarget };

  // Changes to items.
  /** With `identity`, refused when the item at `oldPath` is another. */
  rename_item: { args: { oldPath: string; newName: string; identity?: string }; result: string };
  /** To the trash: each item's handle there; deleted for good: null. With `identities` (one per
   * path), a path holding another item is left alone, and the command then fails naming it. */
  delete_items: { args: { paths: string[]; toTrash: boolean; identities?: string[] }; result: string[] | null };
  /** The identity of the item at `path` (a link not followed); null where nothing stands. */
  item_identity: { args: { path: string }; result: string | null };
  create_folder: { args: { path: string; name: string }; result: string };
  create_file_cmd: { args: { path: string; name: string }; result: string };
  restore_from_trash: { args: { names: string[]; originalPaths: string[] | null; trashHandles: string[] | null }; result: null };
  /** The names of `sources` already present in `destination`. */
  check_conflicts: { args: { sources: string[]; destination: string }; result: string[] };
  /** A failure part-way answers `failure` beside what was done; "overwrite" with `replaceNames`
   * replaces only those names, skipping any other found taken; a source that is not the item of
   * its `expectedIdentities` entry is left alone. */
  transfer_items: {
    args: {
      opId: string;
      sources: string[];
      destination: string;
      isMove: boolean;
      conflict: 'overwrite' | 'rename' | 'skip';
      replaceNames?: string[];
      expectedIdentities?: string[];
    };
    result: TransferResult;
  };
  cancel_transfer: { args: { opId: string }; result: null };
  detect_archivers: { args: NoArgs; result: ArchiverPaths };
  create_archive: { args: { opId: string; sources: string[]; destPath: string; format: string; toolPath: string | null }; result: PackReport };
  extract_archive: { args: { opId: string; archivePath: string; destDir: string; toolPath: string | null }; result: UnpackReport };

  // Opening and viewing.
  open_in_system: { args: { path: string }; result: null };
  open_with: { args: { path: string }; result: null };
  get_file_content_preview: { args: { path: string; maxBytes: number }; result: TextPreview };
  /** A data address of the picture. */
  get_image_preview_base64: { args: { path: string; maxBytes: number }; result: string };
  get_pdf_preview: { args: { path: string }; result: string };
  /** The path of the cached thumbnail file. */
  get_thumbnail: { args: { path: string; size: number }; result: string };

  // The host: stored texts, the error log, windows and the command line.
  load_session: { args: NoArgs; result: string };
  save_session: { args: { data: string }; result: null };
  load_bookmarks: { args: NoArgs; result: string };
  save_bookmarks: { args: { data: string }; result: null };
  log_js_error: { args: { message: string }; result: null };
  get_log_path: { args: NoArgs; result: string | null };
  clear_logs: { args: NoArgs; result: null };
  open_logs_folder: { args: NoArgs; result: null };
  /** Whether the last run ended without marking a clean exit. */
  check_unclean_exit: { args: NoArgs; result: boolean };
  mark_clean_exit: { args: NoArgs; result: null };
  /** How many reports were sent. */
  send_error_reports: { args: { endpoint: string }; result: number };
  store_detach_path: { args: { label: string; path: string }; result: null };
  get_detach_path: { args: NoArgs; result: string | null };
  discard_detach_path: { args: { label: string }; result: null };
  get_cli_target: { args: NoArgs; result: CliTarget | null };

  // Installation: shell integration, outside addresses, updates, the uninstaller, the icon.
  get_win_integration: { args: NoArgs; result: WinIntegrationStatus };
  set_win_integration: { args: { feature: keyof WinIntegrationStatus; enable: boolean }; result: null };
  get_outside_address: { args: { key: string }; result: string | null };
  /** The manifest's text. */
  check_for_updates: { args: { url: string }; result: string };
  /** The path of the downloaded installer. */
  download_update: { args: { url: string }; result: string };
  install_update: { args: { path: string }; result: null };
  uninstall_app: { args: { purge: boolean }; result: null };
  set_app_icon: { args: { variant: string }; result: null };

  // The cloud drive.
  google_get_tokens: { args: NoArgs; result: GoogleTokens | null };
  google_auth: { args: NoArgs; result: GoogleTokens };
  google_refresh_token: { args: { refreshToken: string }; result: GoogleTokens };
  google_disconnect: { args: NoArgs; result: null };
  google_list_files: { args: { folderId: string; accessToken: string }; result: GoogleFile[] };
  google_dest_path: { args: { kind: 'save' | 'temp'; fileName: string }; result: string };
  /** The path written. */
  google_download_file: {
    args: { opId: string; fileId: string; fileName: string; accessToken: string; destPath: string };
    result: string;
  };

  // The application shell's own services.
  'plugin:dialog|message': { args: { message: string; kind?: 'info' | 'warning' | 'error'; title?: string }; result: null };
  /** The chosen path, or null when the user cancelled. */
  'plugin:dialog|open': {
    args: { options: { multiple: false; directory: false; filters: FileFilter[] } };
    result: string | null;
  };
  'plugin:clipboard-manager|write_text': { args: { text: string }; result: null };
  'plugin:webview|create_webview_window': {
    args: { options: WindowOptions & ExtraWindowOptions & { label: string } };
    result: null;
  };
  'plugin:window|set_position': { args: WindowTarget & { value: { Logical: { x: number; y: number } } }; result: null };
  'plugin:window|set_theme': { args: { value: 'dark' | 'light' }; result: null };
  /** The watch's resource id; its notices go to the channel `onEvent`. */
  'plugin:fs|watch': {
    args: { paths: [string]; options: { recursive: false; delayMs: number }; onEvent: number };
    result: number;
  };
  'plugin:resources|close': { args: { rid: number }; result: null };
}

export type CommandName = keyof Commands;

/** Sends `name` with its arguments; resolves with its answer, rejects with the back end's text. */
export function call<Name extends CommandName>(
  name: Name,
  ...args: Commands[Name]['args'] extends NoArgs ? [] : [Commands[Name]['args']]
): Promise<Commands[Name]['result']> {
  return invokeCommand<Commands[Name]['result']>(name, args[0]);
}

/** The commands whose answer is an array, which may be taken as it arrives. */
type ArrayCommandName = { [Name in CommandName]: Commands[Name]['result'] extends unknown[] ? Name : never }[CommandName];

/**
 * Sends `name` and hands `take` the elements of its answer a piece at a time as they arrive;
 * resolves with true once all are taken, false when `take` returned false (the rest is left
 * unread), and rejects with the back end's text.
 */
export function callInPieces<Name extends ArrayCommandName>(
  name: Name,
  args: Commands[Name]['args'],
  take: (elements: Commands[Name]['result'][number][]) => boolean,
): Promise<boolean> {
  return invokeCommandInPieces(name, args as Record<string, unknown>, take);
}

/** Every event the back end sends the page, with its payload. */
export interface BackendEvents {
  /** A long operation's progress, at most every 100 ms, and once more when it ends. */
  'transfer-progress': TransferProgress;
  /** How far an update's download is, in percent. */
  'update-progress': number;
  /** A second launch handed its command-line target to the running program. */
  'open-target': CliTarget;
}

/** Listens to `event` in every window; resolves with the function that ends it. */
export function listen<Event extends keyof BackendEvents>(
  event: Event,
  handler: (payload: BackendEvents[Event]) => void,
): Promise<Unlisten> {
  return listenEvent(event, handler);
}

/** What a failure means beyond its text: a cancel the user asked for, a refused access token. */
export type FailureKind = 'cancelled' | 'unauthorized' | 'other';

/** The kind of a command's failure; the back end answers the first two with these exact texts. */
export function failureKind(error: unknown): FailureKind {
  if (error === 'CANCELLED') return 'cancelled';
  if (error === 'UNAUTHORIZED') return 'unauthorized';
  return 'other';
}

/**
 * A refusal of a name or a path the user gave, read from the back end's fixed wordings of it: its
 * length ("too long: a name of 304 bytes, beyond the 255 this folder takes"), or a text that names
 * no item (a NUL, a separator, "." or ".."), after the argument reader's or the command's head.
 */
export type NameRefusal =
  | {
      kind: 'too-long';
      what: 'name' | 'path';
      length: number;
      unit: 'bytes' | 'UTF-16 units';
      limit: number;
      taker: 'system' | 'folder';
    }
  | { kind: 'not-a-name' };

const REFUSAL_HEAD = /^(?:invalid args `\w+` for command `\w+`: invalid value: |Cannot [a-z ]+: )/;
const TOO_LONG = /^too long: a (name|path) of (\d+) (bytes|UTF-16 units), beyond the (\d+) this (system|folder) takes/;
const NOT_A_NAME = /^(?:a string holding a NUL character|Invalid name: )/;

/** The refusal `error` tells of; null for any other failure. */
export function nameRefusal(error: unknown): NameRefusal | null {
  if (typeof error !== 'string') return null;
  const head = REFUSAL_HEAD.exec(error);
  if (!head) return null;
  const cause = error.slice(head[0].length);
  const tooLong = TOO_LONG.exec(cause);
  if (tooLong) {
    const [, what, length, unit, limit, taker] = tooLong;
    return {
      kind: 'too-long',
      what: what as 'name' | 'path',
      length: Number(length),
      unit: unit as 'bytes' | 'UTF-16 units',
      limit: Number(limit),
      taker: taker as 'system' | 'folder',
    };
  }
  return NOT_A_NAME.test(cause) ? { kind: 'not-a-name' } : null;
}
