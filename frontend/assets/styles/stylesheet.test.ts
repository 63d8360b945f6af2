import { themeVariables } from '../theme/apply_theme';

// The test runner turns imported stylesheets into nothing, so they are read as files.
interface FileSystem {
  readdirSync(path: string): string[];
  readFileSync(path: string, encoding: 'utf8'): string;
}
const NODE_FS = 'node:fs';
const fs: FileSystem = await import(/* @vite-ignore */ NODE_FS);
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
