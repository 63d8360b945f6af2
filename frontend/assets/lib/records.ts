// Records the back end sends to the page, with their wire field names.

export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  is_hidden: boolean;
  size: number;
  modified: string;
  modified_sort: string;
  created: string;
  extension: string;
  mime_type: string;
  is_symlink: boolean;
  readonly: boolean;
  /** A volume is mounted on it that did not answer: its size and times are unknown. */
  not_answering?: boolean;
  /** Cloud items only: the drive's id and MIME type. */
  gdriveId?: string;
  gdriveMime?: string;
}

/**
 * A folder listing as the back end sends it: the folder's text that the entries' paths begin
 * with and the table of kinds (extension, MIME type) first, then a row per entry in the
 * listing's order. `store/listingAnswer.ts` makes the records of it.
 */
export type ListingAnswer = [ListingHeader, ...ListingRow[]];

export interface ListingHeader {
  folder: string;
  kinds: [extension: string, mimeType: string][];
}

/**
 * Flags add up ROW_FLAGS; times are whole seconds since 1970, created null where none is kept,
 * both null for an entry not answering.
 */
export type ListingRow = [name: string, flags: number, size: number, modified: number | null, created: number | null, kind: number];

export const ROW_FLAGS = { folder: 1, hidden: 2, link: 4, readonly: 8, notAnswering: 16 } as const;

export interface DriveInfo {
  name: string;
  path: string;
  total_space: number;
  free_space: number;
  drive_type: string;
}

export interface QuickAccessItem {
  name: string;
  path: string;
  icon: string;
}

export interface TransferProgress {
  op_id: string;
  current: string;
  files_done: number;
  files_total: number;
  bytes_done: number;
  bytes_total: number;
}

/**
 * A search's answer: its header, then the entries it found. Like a listing's, it is an array, so
 * that a large one comes in pieces that are read while the next is on its way.
 */
export type SearchAnswer = [SearchHeader, ...FileEntry[]];

export interface SearchHeader {
  /** More match than the search answered. */
  limitReached: boolean;
}

/** A source a transfer made at its target: where it went, and the identity of the item made
 * there, which tells it apart from another that takes its name later. */
export interface PlacedItem {
  source: string;
  path: string;
  identity: string;
}

export interface TransferResult {
  cancelled: boolean;
  /** Sources skipped on a conflict, and the items the copy left out. */
  skipped: number;
  /** Each item left out (a device, a socket), and why; absent where none was. */
  leftOut?: { path: string; reason: string }[];
  /** Each source made at its target, whole or in part; a folder merged into is not among them. */
  placed?: PlacedItem[];
  /** The items that stayed where they were because their names were taken. */
  stayed?: string[];
  /** The sources left alone because they were not the items expected. */
  otherItems?: string[];
  /** Why the transfer stopped part-way, where a failure stopped it; the fields below come with it. */
  failure?: string;
  /** How many items were carried whole and stay, the first ones by their source paths. */
  carried?: number;
  carriedPaths?: string[];
  /** How many of the rest were not carried. */
  notCarried?: number;
  /** A move's items still at their sources, the first ones. */
  stillAtSource?: string[];
}

/** What packing or unpacking left out, and why (the back end's English reasons). */
export interface LeftOutReport {
  left_out: number;
  /** Packing also names the items, the first hundred of each reason. */
  reasons: { reason: string; count: number; names?: string[] }[];
}

/** What unpacking left out of an archive, and the folder it went into. */
export interface UnpackReport extends LeftOutReport {
  path: string;
}

/** What packing left out of an archive, and where the archive went. */
export interface PackReport extends LeftOutReport {
  path: string;
}

export interface CliTarget {
  path: string;
  select: boolean;
}

export interface RevealTarget {
  dir: string;
  select: string;
}

export interface ArchiverPaths {
  winrar: string | null;
  sevenzip: string | null;
}

export interface WinIntegrationStatus {
  context_menu: boolean;
  default_handler: boolean;
  win_e: boolean;
}

/** The cloud drive's tokens as its commands answer them. */
export interface GoogleTokens {
  access_token: string;
  refresh_token: string | null;
  expires_in: number | null;
}

/** One item of a cloud-drive folder listing. */
export interface GoogleFile {
  id: string;
  name: string;
  mime_type: string;
  /** Decimal text, present only when the drive gives it. */
  size: string | null;
  /** The drive's date-time text ("2024-05-01T10:20:30.000Z"), or null. */
  modified_time: string | null;
  is_folder: boolean;
}

/** The beginning of a text file as the back end read it. */
export interface TextPreview {
  /** False when the bytes are no text; then `encoding` and `text` are empty. */
  is_text: boolean;
  encoding: string;
  text: string;
}
