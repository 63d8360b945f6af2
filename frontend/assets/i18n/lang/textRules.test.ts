// Facts every language's texts keep, whatever the page draws: labels fit their controls, the product
// and the names the texts must not translate stay as they are, and brackets and quotes close.
import { en } from '../en';
import { ru, type TranslationKey } from '../ru';
import { TRANSLATIONS } from '../translate';

const languageFiles = import.meta.glob<Partial<Record<TranslationKey, string>>>(['./*.ts', '!./*.test.ts'], {
  eager: true,
  import: 'default',
});
const languages = Object.entries(languageFiles).map(([path, texts]) => [path.slice(2, -'.ts'.length), texts] as const);

// East Asian wide characters take two columns of a label, everything else one per grapheme.
const WIDE = /[\u1100-\u115F\u2E80-\uA4CF\uAC00-\uD7A3\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6]/u;
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

function columns(text: string): number {
  let width = 0;
  for (const { segment } of graphemes.segment(text)) width += WIDE.test(segment) ? 2 : 1;
  return width;
}

// The widest a text may be, by where it is shown: toolbar buttons and dialog buttons are narrow; menu
// entries, list headers, option names and short tooltips get a line of their own. Descriptions, tooltips
// that explain and onboarding sentences are not bounded.
const BUTTON_COLUMNS = 16;
const LABEL_COLUMNS = 40;
// The path-copy tooltip explains itself; the preview hint fills the empty preview panel.
const UNBOUNDED_KEYS = new Set<string>(['nav.copyPath', 'preview.select']);

function columnBound(key: string): number | undefined {
  const family = key.slice(0, key.indexOf('.'));
  if (family === 'toolbar' || family === 'common') return BUTTON_COLUMNS;
  if (UNBOUNDED_KEYS.has(key)) return undefined;
  const labelFamilies = ['nav', 'tab', 'ctx', 'sidebar', 'sidebarCfg', 'toolbarCfg', 'view', 'sort', 'status', 'search', 'bg', 'filter', 'create', 'file', 'preview', 'lang', 'prop', 'columns', 'theme'];
  return labelFamilies.includes(family) ? LABEL_COLUMNS : undefined;
}

// Names a translation carries over as they are whenever the English text has them.
const KEPT_NAMES = ['Zemrath Tovimark', 'Tovimark', 'Windows', 'Win+E', 'Word', 'psd'];

// The marks that may close each opening mark. Some marks open in one language and close in another
// (»…« and «…», „…“ and “…”), and Swedish and Finnish open and close with the same ”.
const CLOSERS_OF: Record<string, readonly string[]> = {
  '(': [')'],
  '（': ['）'],
  '«': ['»'],
  '»': ['«'],
  '„': ['“', '”'],
  '“': ['”'],
  '”': ['”'],
  '「': ['」'],
};
const CLOSING_MARKS = new Set(Object.values(CLOSERS_OF).flat());

function unbalancedMarks(text: string): boolean {
  const open: string[] = [];
  for (const char of text) {
    const top = open.at(-1);
    if (top !== undefined && CLOSERS_OF[top].includes(char)) open.pop();
    else if (Object.hasOwn(CLOSERS_OF, char)) open.push(char);
    else if (CLOSING_MARKS.has(char)) return true;
  }
  return open.length > 0;
}

// Chinese and Japanese sentences use full-width marks; a half-width comma, bracket or question mark is a slip.
const HALF_WIDTH_SENTENCE_MARKS = /[,()?!;]/;
const FULL_WIDTH_LANGUAGES = new Set(['zh', 'ja']);

describe.each(languages)('texts in %s', (code, texts) => {
  const entries = Object.entries(texts) as [TranslationKey, string][];
  const shown = (list: [TranslationKey, string][]) => list.map(([key, text]) => `${key} = ${text}`);

  it('fit the controls they label', () => {
    const tooWide = entries.filter(([key, text]) => {
      const bound = columnBound(key);
      return bound !== undefined && columns(text) > bound;
    });
    expect(shown(tooWide)).toEqual([]);
  });

  it('keep the product, program and format names and the numbers of the English text', () => {
    const lost = entries.filter(([key, text]) => {
      const kept = KEPT_NAMES.filter((name) => en[key].includes(name));
      const numbers = en[key].match(/\d+/g) ?? [];
      return [...kept, ...numbers].some((part) => !text.includes(part));
    });
    expect(shown(lost)).toEqual([]);
  });

  it('close every bracket and quotation mark they open', () => {
    expect(shown(entries.filter(([, text]) => unbalancedMarks(text)))).toEqual([]);
  });

  it.runIf(FULL_WIDTH_LANGUAGES.has(code))('use full-width sentence marks', () => {
    expect(shown(entries.filter(([, text]) => HALF_WIDTH_SENTENCE_MARKS.test(text)))).toEqual([]);
  });
});

// The Windows shell's file manager goes by its own name in every language, Russian included.
const SHELL_PROGRAM = 'Explorer';
const keysNamingShellProgram = (Object.keys(en) as TranslationKey[]).filter(
  (key) => en[key].includes(SHELL_PROGRAM) || ru[key].includes(SHELL_PROGRAM),
);

it.each(Object.entries(TRANSLATIONS))('texts in %s keep the name Explorer untranslated', (_code, texts) => {
  const translated = keysNamingShellProgram.filter((key) => Object.hasOwn(texts, key) && !texts[key].includes(SHELL_PROGRAM));
  expect(translated.map((key) => `${key} = ${texts[key]}`)).toEqual([]);
});

describe('columns', () => {
  it.each([
    ['Copy', 4],
    ['复制', 4],
    ['コピー', 6],
    ['복사', 4],
    ['คัดลอก', 5],
    ['हटाएँ', 3],
    ['', 0],
  ])('%j takes %i columns', (text, width) => {
    expect(columns(text)).toBe(width);
  });
});
