import { LANGUAGES } from './languages';
import { detectLanguage } from './detectLanguage';
import { en } from './en';
import { ru } from './ru';
import { TRANSLATIONS, translate } from './translate';

describe('translate', () => {
  const table = {
    ru: { 'a.onlyRu': 'только', 'a.both': 'оба', 'a.empty': 'пусто' },
    en: { 'a.both': 'both', 'a.empty': 'empty' },
    de: { 'a.both': 'beide', 'a.empty': '' },
  };

  it.each([
    ['de', 'a.both', 'beide'],
    ['de', 'a.empty', ''],
    ['pt-BR', 'a.both', 'both'],
    ['de', 'a.onlyRu', 'только'],
    ['xx', 'a.both', 'both'],
    ['ru', 'a.missing', 'a.missing'],
    ['en', 'constructor', 'constructor'],
  ])('in %s, %s reads %j', (language, key, text) => {
    expect(translate(table, language, key)).toBe(text);
  });

  it('shows English for keys a language lacks', () => {
    expect(translate(TRANSLATIONS, 'de', 'prop.type')).toBe('Type');
    expect(translate(TRANSLATIONS, 'pt-BR', 'toast.copied')).toBe('Copied:');
    expect(translate(TRANSLATIONS, 'ru', 'toast.copied')).toBe('Скопировано:');
  });

  it('has every key in Russian and in English', () => {
    expect(Object.keys(en).sort()).toEqual(Object.keys(ru).sort());
    expect(Object.keys(ru)).toHaveLength(368);
    for (const [key, text] of [...Object.entries(ru), ...Object.entries(en)]) {
      expect(text.trim(), key).not.toBe('');
      expect(key).toMatch(/^[a-zA-Z]+\.[a-zA-Z0-9-]+$/);
    }
  });
});

describe('detectLanguage', () => {
  it.each([
    [['de-AT', 'fr'], 'de'],
    [['en-GB'], 'en'],
    [['pt-BR'], 'pt'],
    [['zh-Hant-TW'], 'zh'],
    [['nb-NO'], 'en'],
    [['', 'KK-kz'], 'kk'],
    [[], 'en'],
  ])('preferred %j gives %s', (languages, code) => {
    expect(detectLanguage({ languages })).toBe(code);
  });

  it('falls back to the single preferred language, then to English', () => {
    expect(detectLanguage({ languages: [], language: 'uk-UA' })).toBe('en');
    expect(detectLanguage({ language: 'fi-FI' })).toBe('fi');
    expect(detectLanguage(undefined)).toBe('en');
  });
});

it('lists the 44 languages with Russian first and Brazilian Portuguese last', () => {
  expect(LANGUAGES).toHaveLength(44);
  expect(new Set(LANGUAGES.map((l) => l.code)).size).toBe(44);
  expect(LANGUAGES[0]).toEqual({ code: 'ru', name: 'Russian', nativeName: 'Русский' });
  expect(LANGUAGES[43]).toEqual({ code: 'pt-BR', name: 'Brazilian Portuguese', nativeName: 'Português (Brasil)' });
});
