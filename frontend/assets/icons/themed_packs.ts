import type { FileKind } from './file_kind';

// Kinds a pack colours; "folder" and "file" have drawings of their own instead.
export type PackColouredKind = Exclude<FileKind, 'folder' | 'file'>;

export type PackThemeId = 'zemrath' | 'star-wars' | 'school-board' | 'stadium' | 'cosmonaut';

const PACK_THEME_IDS: readonly PackThemeId[] = ['zemrath', 'star-wars', 'school-board', 'stadium', 'cosmonaut'];

const COLOURED_KINDS: readonly PackColouredKind[] = [
  'image', 'video', 'audio', 'pdf', 'word', 'excel', 'powerpoint', 'text', 'code', 'web', 'config', 'archive',
  'executable', 'font', 'database',
];

// One row a theme, in COLOURED_KINDS order.
const PACK_ROWS: Readonly<Record<PackThemeId, string>> = {
  zemrath: '#d4a030 #c89028 #b88020 #e06040 #c89040 #a8a038 #d89830 #c8a860 #d4a030 #e0a830 #b89840 #d8a028 #c08830 #b89048 #d09830',
  'star-wars': '#4dc9f6 #6080d0 #4dc9f6 #ff4444 #5090e0 #40c8a0 #e08040 #7090b0 #4dc9f6 #60a0e0 #5080a0 #c0a030 #4dc9f6 #7070c0 #4dc9f6',
  'school-board': '#d4c89a #c0b880 #b8b070 #cc6050 #8090a0 #60a060 #d09040 #d4c89a #a0c080 #c0b868 #90a880 #c0b060 #a8b890 #b8a870 #c8b870',
  stadium: '#6abf4b #50a040 #40b840 #e05040 #4080c0 #6abf4b #d08030 #80c080 #50b050 #5ab048 #70a068 #b0a030 #6abf4b #60a058 #80b860',
  cosmonaut: '#8080d0 #7070b0 #6060c0 #e63946 #6080c0 #50a080 #d06040 #9090b0 #8080d0 #6070c0 #7080a0 #a0a060 #e63946 #8070b0 #7080c0',
};

const PACK_COLOURS: Readonly<Record<PackThemeId, Partial<Record<PackColouredKind, string>>>> = Object.fromEntries(
  PACK_THEME_IDS.map((id) => {
    const colours = PACK_ROWS[id].split(' ');
    return [id, Object.fromEntries(COLOURED_KINDS.map((kind, i) => [kind, colours[i]]))];
  }),
) as Record<PackThemeId, Partial<Record<PackColouredKind, string>>>;

const LAST_RESORT_COLOUR = '#aaa';

/** The pack of a decorative theme, or undefined for any other theme. */
export function packThemeOf(themeId: string): PackThemeId | undefined {
  return PACK_THEME_IDS.find((id) => id === themeId);
}

/** The pack's colour for a kind: its own, else the pack's text colour, else a neutral grey. */
export function packColour(pack: PackThemeId, kind: PackColouredKind): string {
  const colours = PACK_COLOURS[pack];
  return colours[kind] ?? colours.text ?? LAST_RESORT_COLOUR;
}
