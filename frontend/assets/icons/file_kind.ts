import type { FileEntry } from '../lib/records';

// Which kind of picture an entry gets; the kind decides glyph, colour and classic drawing.

export type FileKind =
  | 'folder' | 'image' | 'video' | 'audio' | 'pdf' | 'word' | 'excel' | 'powerpoint' | 'text'
  | 'code' | 'web' | 'config' | 'archive' | 'executable' | 'font' | 'database' | 'file';

/** The fields of a listing entry that the icons look at; size and time tell a changed picture. */
export type IconEntry = Pick<FileEntry, 'path' | 'is_dir' | 'extension'> & Partial<Pick<FileEntry, 'size' | 'modified'>>;

const EXTENSIONS_BY_KIND: readonly [FileKind, string][] = [
  ['image', 'jpg jpeg png gif svg webp bmp ico tiff'],
  ['video', 'mp4 avi mkv mov wmv webm'],
  ['audio', 'mp3 wav flac aac ogg wma'],
  ['pdf', 'pdf'],
  ['word', 'doc docx'],
  ['excel', 'xls xlsx csv'],
  ['powerpoint', 'ppt pptx'],
  ['text', 'txt md rtf log'],
  ['code', 'js ts jsx tsx py rs go java c cpp cs rb php swift kt dart vue'],
  ['web', 'html htm css scss'],
  ['config', 'json xml yaml yml toml ini conf cfg env'],
  ['archive', 'zip rar 7z tar gz'],
  ['executable', 'exe msi bat cmd sh ps1'],
  ['font', 'ttf otf woff woff2'],
  ['database', 'db sqlite sql'],
];

const KIND_BY_EXTENSION: ReadonlyMap<string, FileKind> = new Map(
  EXTENSIONS_BY_KIND.flatMap(([kind, list]) => list.split(' ').map((ext): [string, FileKind] => [ext, kind])),
);

// Pictures that get thumbnails; deliberately not the same list as the "image" kind.
const THUMBNAIL_EXTENSIONS: ReadonlySet<string> = new Set(
  'jpg jpeg png gif webp bmp ico svg jfif avif'.split(' '),
);

function lowerExtension(entry: IconEntry): string {
  return entry.extension.toLowerCase();
}

/** The entry's kind: "folder" for any directory, else by extension, "file" when unknown. */
export function fileKindOf(entry: IconEntry): FileKind {
  if (entry.is_dir) return 'folder';
  return KIND_BY_EXTENSION.get(lowerExtension(entry)) ?? 'file';
}

/** Whether the entry's own picture may stand in for its icon. */
export function hasThumbnailExtension(entry: IconEntry): boolean {
  return !entry.is_dir && THUMBNAIL_EXTENSIONS.has(lowerExtension(entry));
}
