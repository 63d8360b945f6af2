import type { LucideIcon } from 'lucide-react';
import { resolveIconStyle } from '../theme/icon_styles';
import type { FileKind } from './file_kind';
import {
  GLYPHS, GLYPH_STROKE_WIDTH, MINIMAL_STROKE_WIDTH, MONOCHROME_COLOR, MONOCHROME_STROKE_WIDTH,
} from './glyph_table';
import { packColour, packThemeOf, type PackThemeId } from './themed_packs';

/** What an icon of one kind looks like under one style and theme. */
export type IconDrawing =
  | { type: 'classic'; kind: FileKind }
  | { type: 'pack'; pack: PackThemeId; shape: 'folder' | 'file' }
  | { type: 'glyph'; glyph: LucideIcon; color: string; strokeWidth: number };

/** Picks the drawing for `kind` under the stored icon style and theme ids. */
export function iconDrawingFor(kind: FileKind, iconTheme: string, themeId: string): IconDrawing {
  const style = resolveIconStyle(iconTheme);
  if (style === 'windows') return { type: 'classic', kind };

  const row = GLYPHS[kind];
  const pack = style === 'themed' ? packThemeOf(themeId) : undefined;
  if (pack) {
    if (kind === 'folder' || kind === 'file') return { type: 'pack', pack, shape: kind };
    return { type: 'glyph', glyph: row.glyph, color: packColour(pack, kind), strokeWidth: GLYPH_STROKE_WIDTH };
  }

  switch (style) {
    case 'vivid':
      return { type: 'glyph', glyph: row.glyph, color: row.vividColor, strokeWidth: GLYPH_STROKE_WIDTH };
    case 'monochrome':
      return { type: 'glyph', glyph: row.glyph, color: MONOCHROME_COLOR, strokeWidth: MONOCHROME_STROKE_WIDTH };
    case 'minimal':
      return { type: 'glyph', glyph: row.minimalGlyph, color: row.defaultColor, strokeWidth: MINIMAL_STROKE_WIDTH };
    default:
      return { type: 'glyph', glyph: row.glyph, color: row.defaultColor, strokeWidth: GLYPH_STROKE_WIDTH };
  }
}
