// The first of the system's preferred languages that the interface offers, else English.
import { LANGUAGES } from './languages';

interface PreferredLanguages {
  languages?: readonly string[];
  language?: string;
}

export function detectLanguage(preferences: PreferredLanguages | undefined = globalThis.navigator): string {
  const listed = preferences?.languages?.length ? preferences.languages : preferences?.language ? [preferences.language] : [];
  for (const entry of listed) {
    if (!entry) continue;
    const primary = entry.toLowerCase().split('-')[0];
    if (LANGUAGES.some((language) => language.code === primary)) return primary;
  }
  return 'en';
}
