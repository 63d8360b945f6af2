// The colour themes the user can choose from. Each is twelve colours; the five decorative ones
// also carry a background pattern for the file area.

export type ThemeGroup = 'Тёмные' | 'Светлые' | 'Специальные' | 'Тематические';

export interface ThemeColors {
  bgPrimary: string;
  bgSecondary: string;
  bgTertiary: string;
  bgHover: string;
  bgActive: string;
  bgSelected: string;
  textPrimary: string;
  textSecondary: string;
  textMuted: string;
  textBright: string;
  borderColor: string;
  accent: string;
}

export interface ThemeDefinition {
  id: string;
  name: string;
  group: ThemeGroup;
  colors: ThemeColors;
  bgPattern?: string;
}

export const THEME_COLOR_KEYS: readonly (keyof ThemeColors)[] = [
  'bgPrimary', 'bgSecondary', 'bgTertiary', 'bgHover', 'bgActive', 'bgSelected',
  'textPrimary', 'textSecondary', 'textMuted', 'textBright', 'borderColor', 'accent',
];

// The row order of THEME_COLOR_KEYS.
function palette(row: string): ThemeColors {
  const values = row.trim().split(/\s+/);
  if (values.length !== THEME_COLOR_KEYS.length) throw new Error(`A palette needs twelve colours: ${row}`);
  return Object.fromEntries(THEME_COLOR_KEYS.map((key, i) => [key, values[i]])) as unknown as ThemeColors;
}

function soft(color: string, size: string, at: string, stop: string): string {
  return `radial-gradient(${size} at ${at}, ${color}, transparent ${stop})`;
}

const ZEMRATH_SPOT = '#3a2a10';
const ZEMRATH_PATTERN = [
  soft(ZEMRATH_SPOT, '30px 25px', '20% 30%', '70%'),
  soft(ZEMRATH_SPOT, '25px 20px', '60% 15%', '70%'),
  soft(ZEMRATH_SPOT, '35px 28px', '80% 50%', '70%'),
  soft(ZEMRATH_SPOT, '20px 18px', '40% 70%', '70%'),
  soft(ZEMRATH_SPOT, '28px 22px', '10% 80%', '70%'),
  soft(ZEMRATH_SPOT, '32px 26px', '70% 85%', '70%'),
].join(', ');

function points(list: readonly [string, string, string][]): string {
  return list.map(([color, size, at]) => soft(color, size, at, '100%')).join(', ');
}

const STAR_WARS_PATTERN = points([
  ['#ffffff', '1px 1px', '10% 20%'],
  ['#ffffff', '1px 1px', '30% 50%'],
  ['#ffffff', '1px 1px', '50% 10%'],
  ['#ffffff', '1px 1px', '70% 40%'],
  ['#ffffff', '1px 1px', '90% 70%'],
  ['#ffffff', '1px 1px', '15% 80%'],
  ['#ffffff', '1px 1px', '45% 90%'],
  ['#ffffff', '1px 1px', '85% 15%'],
  ['#aaccff', '1.5px 1.5px', '25% 65%'],
  ['#aaccff', '1.5px 1.5px', '60% 30%'],
  ['#ffffff', '1px 1px', '5% 45%'],
  ['#ffffff', '1px 1px', '95% 55%'],
]);

const COSMONAUT_PATTERN = points([
  ['#ffffff', '1px 1px', '12% 25%'],
  ['#ffcccc', '1.5px 1.5px', '35% 60%'],
  ['#ffffff', '1px 1px', '55% 15%'],
  ['#ffffff', '1px 1px', '75% 45%'],
  ['#ff6666', '2px 2px', '20% 75%'],
  ['#ffffff', '1px 1px', '88% 80%'],
  ['#ffffff', '1px 1px', '42% 35%'],
  ['#ccccff', '1.5px 1.5px', '65% 70%'],
]);

const CHALK_LINE = 'transparent 0, transparent 40px, rgba(255, 255, 255, 0.02) 40px, rgba(255, 255, 255, 0.02) 41px';
const SCHOOL_BOARD_PATTERN = [
  `repeating-linear-gradient(0deg, ${CHALK_LINE})`,
  `repeating-linear-gradient(90deg, ${CHALK_LINE})`,
].join(', ');

const STADIUM_PATTERN =
  'repeating-linear-gradient(0deg, rgba(255, 255, 255, 0.03) 0, rgba(255, 255, 255, 0.03) 20px, transparent 20px, transparent 40px)';

export const THEMES: readonly ThemeDefinition[] = [
  { id: 'dark-default', name: 'Тёмная', group: 'Тёмные',
    colors: palette('#1e1e1e #252526 #2d2d2d #333333 #3a3a3a #264f78 #cccccc #999999 #666666 #ffffff #3c3c3c #0078d4') },
  { id: 'dark-ocean', name: 'Океан', group: 'Тёмные',
    colors: palette('#1a1d23 #1e2229 #252a32 #2c3340 #354050 #1a4a6e #c8d0dc #8893a4 #5a6577 #e8edf4 #2e3644 #3b8eea') },
  { id: 'dark-purple', name: 'Фиолет', group: 'Тёмные',
    colors: palette('#1e1a2e #231f35 #2a2540 #342e4e #3e3760 #44337a #d0c8e0 #9a8fba #6b5f8a #f0eaf8 #362f4c #886ce4') },
  { id: 'dark-green', name: 'Хакер', group: 'Тёмные',
    colors: palette('#0d1a0d #112011 #162816 #1e351e #254025 #1a4a1a #a8d8a8 #6aaa6a #3d7a3d #d0f0d0 #1e3a1e #16c60c') },
  { id: 'dark-red', name: 'Вулкан', group: 'Тёмные',
    colors: palette('#1a1010 #201414 #2a1a1a #382020 #452828 #6e1a1a #dcc0c0 #aa7777 #7a4a4a #f8e0e0 #3c2020 #e74856') },
  { id: 'dark-gold', name: 'Золото', group: 'Тёмные',
    colors: palette('#1a1810 #201e14 #2a261a #383220 #453e28 #6e5a1a #dcd4b8 #aaa070 #7a7040 #f8f0d0 #3c3420 #ffb900') },
  { id: 'dark-cyan', name: 'Бирюза', group: 'Тёмные',
    colors: palette('#101a1a #142020 #1a2a2a #203838 #284545 #1a5a6e #b8dce0 #70aaaa #407a7a #d8f0f4 #203c3c #00b7c3') },
  { id: 'dark-rose', name: 'Роза', group: 'Тёмные',
    colors: palette('#1a1018 #201420 #2a1a28 #382038 #452845 #6e1a5a #dcc0d8 #aa70a0 #7a4070 #f8e0f4 #3c2038 #e81c8b') },
  { id: 'dark-nord', name: 'Норд', group: 'Тёмные',
    colors: palette('#2e3440 #3b4252 #434c5e #4c566a #5e6a82 #5e81ac #d8dee9 #a0aec0 #7b8ca4 #eceff4 #4c566a #88c0d0') },
  { id: 'dark-midnight', name: 'Полночь', group: 'Тёмные',
    colors: palette('#0f0f1a #141420 #1a1a2a #222238 #2a2a48 #2e3a6e #c0c0e0 #8080aa #50507a #e0e0ff #2a2a44 #6e6eee') },
  { id: 'light-default', name: 'Светлая', group: 'Светлые',
    colors: palette('#ffffff #f3f3f3 #e8e8e8 #e0e0e0 #d0d0d0 #cce4f7 #1e1e1e #666666 #999999 #000000 #d4d4d4 #0078d4') },
  { id: 'light-warm', name: 'Тёплая', group: 'Светлые',
    colors: palette('#faf8f5 #f0ece6 #e6e0d8 #ddd5ca #d0c5b5 #f0d8b0 #2a2420 #6a5a48 #a09080 #1a1410 #d8d0c4 #c07830') },
  { id: 'light-cool', name: 'Прохладная', group: 'Светлые',
    colors: palette('#f5f8fa #e8eef3 #dce4ec #d0dae4 #c0ccd8 #b0d4f0 #1a2430 #4a5a6a #8090a0 #0a1420 #c8d4e0 #2080cc') },
  { id: 'light-green', name: 'Мятная', group: 'Светлые',
    colors: palette('#f5faf5 #e6f2e6 #d8ead8 #c8e0c8 #b0d0b0 #a0d8a0 #1a2a1a #4a6a4a #80a080 #0a1a0a #c0d8c0 #20a020') },
  { id: 'light-rose', name: 'Розовая', group: 'Светлые',
    colors: palette('#faf5f8 #f2e6ee #ead8e4 #e0c8d8 #d0b0c4 #f0c0d8 #2a1a24 #6a4a5a #a08090 #1a0a14 #d8c0d0 #d04080') },
  { id: 'dark-amoled', name: 'AMOLED', group: 'Специальные',
    colors: palette('#000000 #0a0a0a #141414 #1e1e1e #282828 #1a3a5e #cccccc #888888 #555555 #ffffff #222222 #0078d4') },
  { id: 'dark-solarized', name: 'Solarized', group: 'Специальные',
    colors: palette('#002b36 #073642 #0a3f4c #104858 #185060 #1a5070 #839496 #657b83 #586e75 #fdf6e3 #0a4858 #268bd2') },
  { id: 'dark-dracula', name: 'Dracula', group: 'Специальные',
    colors: palette('#282a36 #2e303e #343746 #3e4154 #484c62 #44475a #f8f8f2 #b0b0c8 #6272a4 #ffffff #44475a #bd93f9') },
  { id: 'dark-monokai', name: 'Monokai', group: 'Специальные',
    colors: palette('#272822 #2d2e27 #383930 #44453a #505144 #49483e #f8f8f2 #b0b0a0 #75715e #ffffff #3e3f38 #a6e22e') },
  { id: 'light-solarized', name: 'Solar Light', group: 'Специальные',
    colors: palette('#fdf6e3 #eee8d5 #e0dac4 #d6d0b8 #ccc4a8 #d0e4f0 #657b83 #839496 #93a1a1 #073642 #d8d0bc #268bd2') },
  { id: 'zemrath', name: 'Zemrath', group: 'Тематические', bgPattern: ZEMRATH_PATTERN,
    colors: palette('#1f1810 #2a2015 #352a1e #3a2f20 #4a3828 #4a3828 #e8d5b8 #b09860 #806830 #fff0d0 #3a2e1a #E8A838') },
  { id: 'star-wars', name: 'Star Wars', group: 'Тематические', bgPattern: STAR_WARS_PATTERN,
    colors: palette('#101020 #161630 #1c1c40 #202045 #282860 #282860 #c8d0e0 #7080a0 #404870 #e8eeff #1a1a35 #4dc9f6') },
  { id: 'school-board', name: 'School Board', group: 'Тематические', bgPattern: SCHOOL_BOARD_PATTERN,
    colors: palette('#1e3028 #243830 #2a4038 #2e4840 #385248 #385248 #d8d0b8 #a8b898 #708868 #f8f8e8 #1e4030 #d4c89a') },
  { id: 'stadium', name: 'Stadium', group: 'Тематические', bgPattern: STADIUM_PATTERN,
    colors: palette('#142014 #1a2a1a #203420 #243c24 #2e4a2e #2e4a2e #d0e0c8 #70a878 #407840 #e0ffe0 #183018 #6abf4b') },
  { id: 'cosmonaut', name: 'Cosmonaut', group: 'Тематические', bgPattern: COSMONAUT_PATTERN,
    colors: palette('#0c1225 #101830 #152040 #182848 #1e3058 #1e3058 #c0d0e8 #8080b0 #505080 #e8e8ff #141438 #e63946') },
];

/** The theme stored under `id`, or undefined for an id that is not in the table. */
export function findTheme(id: string): ThemeDefinition | undefined {
  return THEMES.find((theme) => theme.id === id);
}

/** The theme to draw for a stored id: unknown ids draw as the first theme. */
export function resolveTheme(id: string): ThemeDefinition {
  return findTheme(id) ?? THEMES[0];
}

/** The theme's background pattern for the file area, if it has one. */
export function themePattern(id: string): string | undefined {
  return resolveTheme(id).bgPattern;
}
