import { FileText, Folder, Square } from 'lucide-react';
import { resolveIconStyle } from '../theme/icon_styles';
import type { FileKind } from './file_kind';
import { iconDrawingFor } from './icon_drawing';

const KINDS: FileKind[] = [
  'folder', 'image', 'video', 'audio', 'pdf', 'word', 'excel', 'powerpoint', 'text', 'code', 'web', 'config',
  'archive', 'executable', 'font', 'database', 'file',
];

describe('icon style fallback', () => {
  it.each(['default', 'monochrome', 'windows', 'minimal', 'vivid', 'themed'])('"%s" is its own style', (id) => {
    expect(resolveIconStyle(id)).toBe(id);
  });

  it.each(['', 'Windows', 'classic', 'neon'])('"%s" draws as the default style', (stored) => {
    expect(resolveIconStyle(stored)).toBe('default');
    for (const kind of KINDS) expect(iconDrawingFor(kind, stored, 'dark-default')).toEqual(iconDrawingFor(kind, 'default', 'dark-default'));
  });
});

describe('iconDrawingFor', () => {
  it('draws each style with its glyph, colour and stroke', () => {
    expect(iconDrawingFor('folder', 'default', 'dark-default')).toEqual({ type: 'glyph', glyph: Folder, color: '#dcb67a', strokeWidth: 1.5 });
    expect(iconDrawingFor('pdf', 'vivid', 'dark-default')).toEqual({ type: 'glyph', glyph: FileText, color: '#FF2222', strokeWidth: 1.5 });
    expect(iconDrawingFor('word', 'monochrome', 'light-default')).toEqual({ type: 'glyph', glyph: FileText, color: 'var(--text-secondary)', strokeWidth: 1.2 });
    expect(iconDrawingFor('archive', 'minimal', 'dark-default')).toEqual({ type: 'glyph', glyph: Square, color: '#e5c07b', strokeWidth: 2 });
  });

  it('gives every kind its classic drawing under "windows", whatever the theme', () => {
    for (const kind of KINDS) expect(iconDrawingFor(kind, 'windows', 'cosmonaut')).toEqual({ type: 'classic', kind });
  });

  it('draws "themed" exactly as "default" outside the decorative themes', () => {
    for (const theme of ['dark-ocean', 'light-default', 'dark-dracula', 'no-such-theme']) {
      for (const kind of KINDS) expect(iconDrawingFor(kind, 'themed', theme)).toEqual(iconDrawingFor(kind, 'default', theme));
    }
  });

  it('uses the pack drawings for folders and files and the pack colours for the rest', () => {
    expect(iconDrawingFor('folder', 'themed', 'cosmonaut')).toEqual({ type: 'pack', pack: 'cosmonaut', shape: 'folder' });
    expect(iconDrawingFor('file', 'themed', 'stadium')).toEqual({ type: 'pack', pack: 'stadium', shape: 'file' });
    expect(iconDrawingFor('pdf', 'themed', 'cosmonaut')).toEqual({ type: 'glyph', glyph: FileText, color: '#e63946', strokeWidth: 1.5 });
    expect(iconDrawingFor('database', 'themed', 'zemrath')).toMatchObject({ color: '#d09830' });
    expect(iconDrawingFor('executable', 'themed', 'star-wars')).toMatchObject({ color: '#4dc9f6' });
    expect(iconDrawingFor('word', 'themed', 'school-board')).toMatchObject({ color: '#8090a0' });
  });

  it('does not use a pack when the style is not "themed"', () => {
    expect(iconDrawingFor('folder', 'default', 'cosmonaut')).toMatchObject({ type: 'glyph', color: '#dcb67a' });
  });
});
