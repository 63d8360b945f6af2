import { applyTheme } from './apply_theme';
import { resolveTheme } from './themes';

const THEMED_VARIABLES = [
  '--bg-primary', '--bg-secondary', '--bg-tertiary', '--bg-hover', '--bg-active', '--bg-selected',
  '--text-primary', '--text-secondary', '--text-muted', '--text-bright', '--border-color', '--accent',
  '--accent-hover', '--accent-subtle', '--border-focus',
];

function rootVariables(): Record<string, string> {
  const style = document.documentElement.style;
  const out: Record<string, string> = {};
  for (let i = 0; i < style.length; i++) out[style[i]] = style.getPropertyValue(style[i]);
  return out;
}

beforeEach(() => {
  document.documentElement.removeAttribute('style');
  document.body.removeAttribute('style');
});

describe('applyTheme', () => {
  it('writes exactly the fifteen themed variables', () => {
    applyTheme('dark-ocean');
    expect(Object.keys(rootVariables()).sort()).toEqual([...THEMED_VARIABLES].sort());
  });

  it.each([
    ['dark-ocean', { '--bg-primary': '#1a1d23', '--bg-selected': '#1a4a6e', '--border-color': '#2e3644',
      '--accent': '#3b8eea', '--accent-hover': '#3b8eeadd', '--accent-subtle': '#3b8eea25', '--border-focus': '#3b8eea' }],
    ['zemrath', { '--accent': '#E8A838', '--accent-hover': '#E8A838dd', '--text-bright': '#fff0d0' }],
    ['light-default', { '--bg-primary': '#ffffff', '--text-primary': '#1e1e1e', '--text-muted': '#999999' }],
  ])('maps the colours of %s onto their variables', (id, expected) => {
    applyTheme(id);
    expect(rootVariables()).toMatchObject(expected);
  });

  it('draws an unknown theme id in the default theme', () => {
    applyTheme('light-default');
    applyTheme('no-such-theme');
    expect(rootVariables()['--bg-primary']).toBe('#1e1e1e');
    expect(rootVariables()['--accent-subtle']).toBe('#0078d425');
  });

  it('leaves nothing of a light theme behind when switching back to the default', () => {
    applyTheme('dark-default');
    const before = rootVariables();
    applyTheme('light-default');
    applyTheme('dark-default');
    expect(rootVariables()).toEqual(before);
  });

  it('does not touch the variables that stay the same under every theme', () => {
    document.documentElement.style.setProperty('--border-light', '#444444');
    document.documentElement.style.setProperty('--danger', '#e74856');
    applyTheme('light-default');
    expect(rootVariables()['--border-light']).toBe('#444444');
    expect(rootVariables()['--danger']).toBe('#e74856');
  });

  it('paints the body in the primary background and clears any picture there', () => {
    applyTheme('star-wars');
    document.body.style.backgroundImage = resolveTheme('star-wars').bgPattern!;
    applyTheme('light-warm');
    expect(document.body.style.backgroundColor).toBe('rgb(250, 248, 245)');
    expect(['', 'none', 'initial']).toContain(document.body.style.backgroundImage);
  });

  it.each([
    ['dark-default', 'dark'],
    ['light-default', 'light'],
    ['light-warm', 'light'],
    ['dark-ocean', 'dark'],
  ])('tells the web view that %s is %s, so that it draws its own controls to match', (id, scheme) => {
    applyTheme(id);
    expect(document.documentElement.dataset.scheme).toBe(scheme);
  });

  it('writes nothing when the theme shown is applied again, so the document is not restyled', () => {
    applyTheme('light-warm');
    const writes = new MutationObserver(() => undefined);
    writes.observe(document.documentElement, { subtree: true, attributes: true });
    applyTheme('light-warm');
    const records = writes.takeRecords();
    writes.disconnect();
    expect(records.map((record) => `${(record.target as Element).tagName} ${record.attributeName}`)).toEqual([]);
  });
});
