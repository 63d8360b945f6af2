// The welcome dialog's pages and its two outside links.
import { Globe, Keyboard, MessageCircle, Palette, type LucideIcon } from 'lucide-react';

/** A detail line: fixed text, optionally followed by a translated one. */
export interface DetailLine {
  text?: string;
  key?: string;
}

export interface OnboardingPage {
  /** Null on the page that shows the logo instead. */
  glyph: LucideIcon | null;
  titleKey: string;
  descKey?: string;
  body: 'languages' | 'links' | DetailLine[];
}

export const ONBOARDING_PAGES: readonly OnboardingPage[] = [
  { glyph: Globe, titleKey: 'onb.selectLang', body: 'languages' },
  {
    glyph: null,
    titleKey: 'onb.welcome',
    descKey: 'onb.welcomeDesc',
    body: [{ key: 'onb.feature1' }, { key: 'onb.feature2' }, { key: 'onb.feature3' }],
  },
  {
    glyph: Keyboard,
    titleKey: 'onb.hotkeys',
    descKey: 'onb.hotkeysDesc',
    body: [
      { text: 'Ctrl+T — ', key: 'tab.new' },
      { text: 'Ctrl+W — ', key: 'tab.close' },
      { text: 'Ctrl+C / X / V' },
      { text: 'Ctrl+A' },
      { text: 'Delete' },
      { text: 'F5 — ', key: 'nav.refresh' },
      { text: 'Backspace — ', key: 'nav.back' },
    ],
  },
  {
    glyph: Palette,
    titleKey: 'onb.personalize',
    descKey: 'onb.personalizeDesc',
    body: [{ key: 'onb.themes' }, { key: 'onb.icons' }, { key: 'onb.customToolbar' }, { key: 'onb.flexSidebar' }],
  },
  { glyph: MessageCircle, titleKey: 'onb.connected', descKey: 'onb.connectedDesc', body: 'links' },
];

/** The maker's news channel and the author's page. */
export const ONBOARDING_LINKS = {
  news: { title: 'Velmora Labs', address: 'https://velmora-labs.com/news' },
  author: { title: 'Zemrath Tovimark', address: 'https://velmora-labs.com/about' },
} as const;

export function detailText(line: DetailLine, t: (key: string) => string): string {
  return `${line.text ?? ''}${line.key ? t(line.key) : ''}`;
}
