import { themeVariables } from '../theme/apply_theme';
import { THEMES } from '../theme/themes';

// The test runner turns imported stylesheets into nothing, so they are read as files.
interface FileSystem {
  readdirSync(path: string): string[];
  readFileSync(path: string, encoding: 'utf8'): string;
}
const NODE_FS = 'node:fs';
const fs: FileSystem = await import(/* @vite-ignore */ NODE_FS);
const NODE_CHILD_PROCESS = 'node:child_process';
const { execFileSync }: { execFileSync(file: string, args: string[]): { toString(): string } } = await import(
  /* @vite-ignore */ NODE_CHILD_PROCESS
);
const { cwd } = (globalThis as unknown as { process: { cwd(): string } }).process;
const folder = `${cwd()}/assets/styles/`;
const files = fs.readdirSync(folder).filter((name) => name.endsWith('.css'));
const sheets = Object.fromEntries(files.map((name) => [name, fs.readFileSync(folder + name, 'utf8')]));
const allRules = Object.values(sheets).join('\n');

function rootDefaults(): Record<string, string> {
  const block = /:root\s*{([^}]*)}/.exec(sheets['variables.css'])![1];
  return Object.fromEntries([...block.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

describe('stylesheet', () => {
  it('is imported whole from its index', () => {
    const imported = [...sheets['index.css'].matchAll(/@import "\.\/([\w-]+\.css)"/g)].map((m) => m[1]);
    expect(imported.sort()).toEqual(files.filter((name) => name !== 'index.css').sort());
  });

  it('defaults the themed colours to the dark default theme', () => {
    const defaults = rootDefaults();
    for (const [variable, value] of themeVariables('dark-default')) {
      if (variable === '--accent-hover' || variable === '--accent-subtle') continue;  // written out by hand
      expect([variable, defaults[variable]]).toEqual([variable, value]);
    }
  });

  // A family the system lacks at the head of a stack costs a lookup through fontconfig's whole list
  // of substitutes for every face drawn.
  it.each(['--font-family', '--font-mono'])('starts %s with a family that fontconfig has here', (variable) => {
    const installed = new Set(execFileSync('fc-list', [':', 'family']).toString().split(/[,\n]/).map((name) => name.trim()));
    const first = rootDefaults()[variable].split(',')[0].trim().replace(/^"(.*)"$/, '$1');
    expect([first, installed.has(first)]).toEqual([first, true]);
  });

  it('defines every variable it uses', () => {
    const defined = new Set(Object.keys(rootDefaults()));
    const used = new Set([...allRules.matchAll(/var\((--[\w-]+)/g)].map((m) => m[1]));
    const animationVariables = ['--dx', '--dy'];
    expect([...used].filter((name) => !defined.has(name) && !animationVariables.includes(name))).toEqual([]);
  });

  it('writes no colour into a rule where a variable holds it', () => {
    const defaults = rootDefaults();
    const heldByVariable = new Set(Object.values(defaults).filter((v) => v.startsWith('#')).map((v) => v.toLowerCase()));
    for (const [name, text] of Object.entries(sheets)) {
      if (name === 'variables.css') continue;
      const withoutFallbacks = text.replace(/var\(--[\w-]+,\s*#[0-9a-f]+\)/gi, '');
      const literals = [...withoutFallbacks.matchAll(/#[0-9a-f]{3,8}\b/gi)].map((m) => m[0].toLowerCase());
      expect([name, literals.filter((hex) => heldByVariable.has(hex))]).toEqual([name, []]);
    }
  });

  it('has keyframes for every animation it names', () => {
    const defined = new Set([...allRules.matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1]));
    const used = [...allRules.matchAll(/animation:\s*([\w-]+)/g)].map((m) => m[1]);
    expect(used.filter((name) => !defined.has(name))).toEqual([]);
  });
});

// The active tab's title against its background, as the stylesheet's rule and variables resolve
// them under each theme, by the WCAG contrast ratio.
const READABLE = 4.5;

/** The declarations of every rule whose selector list holds `selector`, later ones winning. */
function declarations(css: string, selector: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const [, selectors, body] of css.replace(/\/\*[\s\S]*?\*\//g, '').matchAll(/([^{}]+)\{([^}]*)\}/g)) {
    if (!selectors.split(',').some((one) => one.trim() === selector)) continue;
    for (const declaration of body.split(';')) {
      const colon = declaration.indexOf(':');
      if (colon > 0) found.set(declaration.slice(0, colon).trim(), declaration.slice(colon + 1).trim());
    }
  }
  return found;
}

/** `value` with every var() replaced, the theme's inline variables before the stylesheet's. */
function resolved(value: string, variables: Map<string, string>): string {
  return value.replace(/var\((--[\w-]+)\)/g, (_, name: string) => {
    const inner = variables.get(name);
    if (inner === undefined) throw new Error(`no variable ${name}`);
    return resolved(inner, variables);
  });
}

function luminance(colour: string): number {
  const digits = /^#([0-9a-f]{6})$/i.exec(colour)?.[1];
  if (!digits) throw new Error(`not a #rrggbb colour: ${colour}`);
  const [red, green, blue] = [0, 2, 4].map((at) => {
    const channel = parseInt(digits.slice(at, at + 2), 16) / 255;
    return channel <= 0.03928 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

function contrast(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// Each positioned element with a z-index is a layer of its own, laid out and painted apart: the
// list's items stay out of that, and its background picture goes below them instead.
describe('the file area', () => {
  const rules = [...allRules.replace(/\/\*[\s\S]*?\*\//g, '').matchAll(/([^{}]+)\{([^}]*)\}/g)];
  const itemSelector = /\.file-area\s*>\s*\*$|\.file-(row|tile|grid)$/;

  it('makes none of its items a stacking context of its own', () => {
    const raising = rules.filter(
      ([, selectors, body]) => /z-index/.test(body) && selectors.split(',').some((one) => itemSelector.test(one.trim())),
    );
    expect(raising.map(([, selectors]) => selectors.trim())).toEqual([]);
  });

  it('draws its background below the items, within the area', () => {
    expect(declarations(sheets['files.css'], '.file-area').get('isolation')).toBe('isolate');
    expect(Number(declarations(sheets['files.css'], '.file-area > .file-area-bg').get('z-index'))).toBeLessThan(0);
  });
});

describe('the active tab', () => {
  const activeTab = declarations(sheets['frame.css'], '.tab.active');

  it.each(THEMES.map((theme) => [theme.id]))('has a readable title in %s', (id) => {
    const variables = new Map([...Object.entries(rootDefaults()), ...themeVariables(id)]);
    const text = resolved(activeTab.get('color')!, variables);
    const background = resolved(activeTab.get('background')!, variables);
    expect(contrast(text, background)).toBeGreaterThanOrEqual(READABLE);
  });
});
