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

/** Recolours the document with the theme `themeId` (unknown ids give the first theme). */
export function applyTheme(themeId: string): void {
  const root = document.documentElement.style;
  for (const [variable, value] of themeVariables(themeId)) root.setProperty(variable, value);
  // The shorthand, so that nothing but the plain colour stays on the body.
  document.body.style.background = resolveTheme(themeId).colors.bgPrimary;
}
