import {
  Circle, Database, Diamond, File, FileArchive, FileAudio, FileCode, FileImage, FileJson, FileSpreadsheet,
  FileText, FileType, FileVideo, Folder, Globe, Hexagon, Presentation, Square, Terminal, Triangle,
  type LucideIcon,
} from 'lucide-react';
import type { FileKind } from './file_kind';

export interface GlyphRow {
  glyph: LucideIcon;
  defaultColor: string;
  vividColor: string;
  minimalGlyph: LucideIcon;
}

export const GLYPHS: Readonly<Record<FileKind, GlyphRow>> = {
  folder: { glyph: Folder, defaultColor: '#dcb67a', vividColor: '#FFD700', minimalGlyph: Square },
  image: { glyph: FileImage, defaultColor: '#c678dd', vividColor: '#FF44CC', minimalGlyph: Diamond },
  video: { glyph: FileVideo, defaultColor: '#e06c75', vividColor: '#FF4444', minimalGlyph: Triangle },
  audio: { glyph: FileAudio, defaultColor: '#56b6c2', vividColor: '#00DDFF', minimalGlyph: Circle },
  pdf: { glyph: FileText, defaultColor: '#e06c75', vividColor: '#FF2222', minimalGlyph: Square },
  word: { glyph: FileText, defaultColor: '#61afef', vividColor: '#4488FF', minimalGlyph: Square },
  excel: { glyph: FileSpreadsheet, defaultColor: '#98c379', vividColor: '#22DD44', minimalGlyph: Square },
  powerpoint: { glyph: Presentation, defaultColor: '#e5c07b', vividColor: '#FF8800', minimalGlyph: Square },
  text: { glyph: FileText, defaultColor: '#abb2bf', vividColor: '#AABBCC', minimalGlyph: File },
  code: { glyph: FileCode, defaultColor: '#61afef', vividColor: '#44AAFF', minimalGlyph: Hexagon },
  web: { glyph: Globe, defaultColor: '#e5c07b', vividColor: '#FFAA00', minimalGlyph: Circle },
  config: { glyph: FileJson, defaultColor: '#98c379', vividColor: '#44DD88', minimalGlyph: Hexagon },
  archive: { glyph: FileArchive, defaultColor: '#e5c07b', vividColor: '#FFCC00', minimalGlyph: Square },
  executable: { glyph: Terminal, defaultColor: '#56b6c2', vividColor: '#00CCDD', minimalGlyph: Triangle },
  font: { glyph: FileType, defaultColor: '#c678dd', vividColor: '#DD44FF', minimalGlyph: Diamond },
  database: { glyph: Database, defaultColor: '#d19a66', vividColor: '#FF8844', minimalGlyph: Circle },
  file: { glyph: File, defaultColor: '#abb2bf', vividColor: '#8899AA', minimalGlyph: File },
};

export const GLYPH_STROKE_WIDTH = 1.5;
export const MINIMAL_STROKE_WIDTH = 2;
export const MONOCHROME_STROKE_WIDTH = 1.2;

// Follows the theme through the stylesheet rather than a fixed colour.
export const MONOCHROME_COLOR = 'var(--text-secondary)';
