import { resolveTheme, type ThemeColors } from './themes';

// Variables written inline on the root element, so they win over the stylesheet's defaults.
// Every call writes all of them, which is what makes a switch back leave nothing behind.
const COLOR_VARIABLES: readonly [string, keyof ThemeColors][] = [
  ['--bg-primary', 'bgPrimary'],
  ['--bg-secondary', 'bgSecondary'],
  ['--bg-tertiary', 'bgTertiary'],
  ['--bg-hover', 'bgHover'],
  ['--bg-active', 'bgActive'],
  ['--bg-selected', 'bgSelected'],
  ['--text-primary', 'textPrimary'],
  ['--text-secondary', 'textSecondary'],
  ['--text-muted', 'textMuted'],
  ['--text-bright', 'textBright'],
  ['--border-color', 'borderColor'],
  ['--accent', 'accent'],
];

/** The custom properties a theme sets, with their values. */
export function themeVariables(themeId: string): [string, string][] {
  const { colors } = resolveTheme(themeId);
  return [
    ...COLOR_VARIABLES.map(([variable, key]): [string, string] => [variable, colors[key]]),
    ['--accent-hover', `${colors.accent}dd`],
    ['--accent-subtle', `${colors.accent}25`],
    ['--border-focus', colors.accent],
  ];
}

/** Whether the colour "#rgb" or "#rrggbb" is dark, by its relative luminance; other forms count as dark. */
export function isDarkColour(colour: string): boolean {
  const digits = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(colour)?.[1];
  if (!digits) return true;
  const full = digits.length === 3 ? [...digits].map((d) => d + d).join('') : digits;
  const [red, green, blue] = [0, 2, 4].map((at) => parseInt(full.slice(at, at + 2), 16) / 255);
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue < 0.5;
}

/**
 * Recolours the document with the theme `themeId` (unknown ids give the first theme); answers
 * whether it is dark or light. Only what differs is written: the window applies its theme before
 * it is first drawn and again once it is, and a write on the root restyles the whole document.
 */
export function applyTheme(themeId: string): 'dark' | 'light' {
  const root = document.documentElement;
  const background = resolveTheme(themeId).colors.bgPrimary;
  let changed = false;
  for (const [variable, value] of themeVariables(themeId)) {
    if (root.style.getPropertyValue(variable) === value) continue;
    root.style.setProperty(variable, value);
    changed = true;
  }
  // The controls the web view draws itself (drop-down lists, date fields) follow light or dark.
  const scheme = isDarkColour(background) ? 'dark' : 'light';
  if (root.dataset.scheme !== scheme) root.dataset.scheme = scheme;
  // The shorthand, so that nothing but the plain colour stays on the body.
  if (changed || !document.body.style.background) document.body.style.background = background;
  return scheme;
}
