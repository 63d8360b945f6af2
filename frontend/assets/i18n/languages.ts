// The interface languages in the order the pickers list them.

export interface LanguageEntry {
  /** The language's key in the translation tables. */
  code: string;
  /** English name. */
  name: string;
  /** The name in the language itself. */
  nativeName: string;
}

const table: [string, string, string][] = [
  ['ru', 'Russian', 'Русский'],
  ['be', 'Belarusian', 'Беларуская'],
  ['kk', 'Kazakh', 'Қазақша'],
  ['uz', 'Uzbek', 'Oʻzbekcha'],
  ['tg', 'Tajik', 'Тоҷикӣ'],
  ['ky', 'Kyrgyz', 'Кыргызча'],
  ['ro', 'Romanian', 'Română'],
  ['hy', 'Armenian', 'Հայերեն'],
  ['ka', 'Georgian', 'ქართული'],
  ['az', 'Azerbaijani', 'Azərbaycan'],
  ['en', 'English', 'English'],
  ['de', 'German', 'Deutsch'],
  ['fr', 'French', 'Français'],
  ['es', 'Spanish', 'Español'],
  ['it', 'Italian', 'Italiano'],
  ['pt', 'Portuguese', 'Português'],
  ['nl', 'Dutch', 'Nederlands'],
  ['pl', 'Polish', 'Polski'],
  ['cs', 'Czech', 'Čeština'],
  ['hu', 'Hungarian', 'Magyar'],
  ['bg', 'Bulgarian', 'Български'],
  ['sr', 'Serbian', 'Српски'],
  ['hr', 'Croatian', 'Hrvatski'],
  ['sk', 'Slovak', 'Slovenčina'],
  ['sl', 'Slovenian', 'Slovenščina'],
  ['el', 'Greek', 'Ελληνικά'],
  ['sv', 'Swedish', 'Svenska'],
  ['no', 'Norwegian', 'Norsk'],
  ['da', 'Danish', 'Dansk'],
  ['fi', 'Finnish', 'Suomi'],
  ['lt', 'Lithuanian', 'Lietuvių'],
  ['lv', 'Latvian', 'Latviešu'],
  ['et', 'Estonian', 'Eesti'],
  ['tr', 'Turkish', 'Türkçe'],
  ['zh', 'Chinese', '中文'],
  ['ja', 'Japanese', '日本語'],
  ['ko', 'Korean', '한국어'],
  ['mn', 'Mongolian', 'Монгол'],
  ['hi', 'Hindi', 'हिन्दी'],
  ['ar', 'Arabic', 'العربية'],
  ['vi', 'Vietnamese', 'Tiếng Việt'],
  ['th', 'Thai', 'ไทย'],
  ['id', 'Indonesian', 'Bahasa Indonesia'],
  ['pt-BR', 'Brazilian Portuguese', 'Português (Brasil)'],
];

export const LANGUAGES: readonly LanguageEntry[] = table.map(([code, name, nativeName]) => ({ code, name, nativeName }));
