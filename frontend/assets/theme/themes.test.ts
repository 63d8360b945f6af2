import { THEME_COLOR_KEYS, THEMES, resolveTheme, themePattern } from './themes';

const HEX_COLOUR = /^#[0-9a-fA-F]{6}$/;
const DECORATIVE = ['zemrath', 'star-wars', 'school-board', 'stadium', 'cosmonaut'];

describe('theme table', () => {
  it('lists the 25 themes once each, in settings order, starting with the default', () => {
    const ids = THEMES.map((t) => t.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids[0]).toBe('dark-default');
    expect(ids).toEqual([
      'dark-default', 'dark-ocean', 'dark-purple', 'dark-green', 'dark-red', 'dark-gold', 'dark-cyan', 'dark-rose',
      'dark-nord', 'dark-midnight', 'light-default', 'light-warm', 'light-cool', 'light-green', 'light-rose',
      'dark-amoled', 'dark-solarized', 'dark-dracula', 'dark-monokai', 'light-solarized', ...DECORATIVE,
    ]);
  });

  it.each(THEMES.map((t) => [t.id, t] as const))('%s has all twelve colours as #rrggbb', (_id, theme) => {
    expect(Object.keys(theme.colors).sort()).toEqual([...THEME_COLOR_KEYS].sort());
    for (const key of THEME_COLOR_KEYS) expect(theme.colors[key]).toMatch(HEX_COLOUR);
  });

  it('keeps the stored spelling of colours', () => {
    expect(resolveTheme('zemrath').colors.accent).toBe('#E8A838');
    expect(resolveTheme('dark-nord').colors.borderColor).toBe('#4c566a');
  });

  it('groups the themes as the settings page shows them', () => {
    const groupOf = (id: string) => resolveTheme(id).group;
    expect(groupOf('dark-midnight')).toBe('Тёмные');
    expect(groupOf('light-rose')).toBe('Светлые');
    expect(groupOf('light-solarized')).toBe('Специальные');
    expect(groupOf('cosmonaut')).toBe('Тематические');
  });

  it('gives exactly the decorative themes a background pattern of gradient layers', () => {
    for (const theme of THEMES) {
      if (DECORATIVE.includes(theme.id)) expect(theme.bgPattern).toMatch(/^(repeating-)?(radial|linear)-gradient\(/);
      else expect(theme.bgPattern).toBeUndefined();
    }
  });

  it('draws an unknown id as the default theme, which has no pattern', () => {
    expect(resolveTheme('no-such-theme').id).toBe('dark-default');
    expect(themePattern('no-such-theme')).toBeUndefined();
    expect(themePattern('star-wars')).toContain('#aaccff');
  });
});
