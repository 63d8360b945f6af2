// Every language but Russian and English is a chunk of its own. Each case takes fresh modules,
// where only those two are loaded (the tests' setup loads every language in the shared ones).
import type { AppStore } from './types';
import { scriptShell, settle } from './testSupport';

async function freshModules() {
  vi.resetModules();
  const translations = await import('../i18n/translate');
  const { createAppStore } = await import('./index');
  return { ...translations, createAppStore };
}

/** Records, for every state the store passes through, its language and whether its texts were in. */
function languagesSeen(store: { subscribe(listener: (state: AppStore) => void): () => void }, ready: (code: string) => boolean) {
  const seen: { language: string; textsIn: boolean }[] = [];
  store.subscribe((state) => seen.push({ language: state.language, textsIn: ready(state.language) }));
  return seen;
}

function languageBecomes(store: { subscribe(listener: (state: AppStore) => void): () => void }, code: string) {
  return new Promise<void>((resolve) => {
    const stop = store.subscribe((state) => {
      if (state.language !== code) return;
      stop();
      resolve();
    });
  });
}

describe('the texts of a language', () => {
  it('are loaded when asked for, and looked up from then on', async () => {
    const { TRANSLATIONS, loadTranslations, translate, translationsReady } = await freshModules();
    expect(Object.keys(TRANSLATIONS).sort()).toEqual(['en', 'ru']);
    expect(translationsReady('de')).toBe(false);
    expect(translate(TRANSLATIONS, 'de', 'nav.back')).toBe('Back');
    await loadTranslations('de');
    expect(translationsReady('de')).toBe(true);
    expect(translate(TRANSLATIONS, 'de', 'nav.back')).toBe('Zurück');
  });

  it.each(['ru', 'en', 'xx'])('of %s need nothing loaded', async (code) => {
    const { TRANSLATIONS, loadTranslations, translationsReady } = await freshModules();
    expect(translationsReady(code)).toBe(true);
    await loadTranslations(code);
    expect(Object.keys(TRANSLATIONS).sort()).toEqual(['en', 'ru']);
  });
});

describe('choosing a language', () => {
  beforeEach(() => scriptShell());

  it('switches to it once its texts are in, never before', async () => {
    const { createAppStore, translationsReady } = await freshModules();
    const store = createAppStore();
    const seen = languagesSeen(store, translationsReady);
    const switched = languageBecomes(store, 'de');
    store.getState().setLanguage('de');
    expect(store.getState().language).toBe('ru');
    await switched;
    expect(seen.filter((state) => !state.textsIn)).toEqual([]);
  });

  it('keeps the last choice when the texts of an earlier one come in after it', async () => {
    const { createAppStore, loadTranslations } = await freshModules();
    const store = createAppStore();
    store.getState().setLanguage('fr');
    store.getState().setLanguage('en');
    expect(store.getState().language).toBe('en');
    await loadTranslations('fr');
    await settle();
    expect(store.getState().language).toBe('en');
  });
});

describe('the start', () => {
  it('shows the stored language only with its texts', async () => {
    scriptShell({
      get_quick_access: () => [],
      get_drives: () => [],
      load_session: () => JSON.stringify({ tabs: [{ id: 'tab-1', path: '/a', history: ['/a'], historyIndex: 0 }], language: 'fr' }),
      load_bookmarks: () => '[]',
      get_cli_target: () => null,
      read_directory: () => [],
    });
    const { createAppStore, translationsReady } = await freshModules();
    const store = createAppStore();
    const seen = languagesSeen(store, translationsReady);
    await store.getState().init();
    expect(store.getState()).toMatchObject({ initialized: true, language: 'fr' });
    expect(seen.filter((state) => !state.textsIn)).toEqual([]);
  });
});
