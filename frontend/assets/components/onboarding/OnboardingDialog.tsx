import { ArrowRight, Check, MessageCircle, MousePointer2 } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { LANGUAGES, useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectLanguage } from '../../store/configSlice';
import { openInSystem } from '../../store/systemOpen';
import { PAGE_VERSION } from '../updates/pageVersion';
import { ONBOARDING_LINKS, ONBOARDING_PAGES, detailText, type DetailLine } from './onboardingPages';

const LANGUAGE_GRID = {
  display: 'grid',
  gridTemplateColumns: 'repeat(auto-fill, minmax(150px, 1fr))',
  gap: 4,
  maxHeight: 260,
  overflowY: 'auto',
} as const;

const LANGUAGE_ITEM = { display: 'flex', alignItems: 'center', justifyContent: 'space-between', cursor: 'pointer' } as const;

function openAddress(address: string) {
  openInSystem(address).catch(() => undefined);
}

function LanguageGrid() {
  const language = useAppStore(selectLanguage);
  return (
    <div className="onboarding-details" style={LANGUAGE_GRID}>
      {LANGUAGES.map((entry) => {
        const current = entry.code === language;
        return (
          <div
            key={entry.code}
            className="onboarding-detail-item"
            data-code={entry.code}
            style={current ? { ...LANGUAGE_ITEM, background: 'var(--bg-selected)' } : LANGUAGE_ITEM}
            onClick={() => useAppStore.getState().setLanguage(entry.code)}
          >
            <span>{entry.nativeName}</span>
            {current && <Check size={14} style={{ color: 'var(--accent)' }} />}
          </div>
        );
      })}
    </div>
  );
}

function Details({ lines, t }: { lines: DetailLine[]; t: (key: string) => string }) {
  return (
    <div className="onboarding-details">
      {lines.map((line) => (
        <div key={detailText(line, t)} className="onboarding-detail-item">
          {detailText(line, t)}
        </div>
      ))}
    </div>
  );
}

function LinkRow({ glyph, title, subtitle, address }: { glyph: ReactNode; title: string; subtitle: string; address: string }) {
  return (
    <div className="onboarding-link" onClick={() => openAddress(address)}>
      {glyph}
      <div>
        <div className="onboarding-link-title">{title}</div>
        <div className="onboarding-link-desc">{subtitle}</div>
      </div>
    </div>
  );
}

/** The first-run dialog: language, welcome, shortcuts, personalisation and links; any way out completes it. */
export function OnboardingDialog({ onClose }: { onClose(): void }) {
  const t = useTranslator();
  const [index, setIndex] = useState(0);
  const page = ONBOARDING_PAGES[index];
  const last = index === ONBOARDING_PAGES.length - 1;
  const Glyph = page.glyph;

  let body: ReactNode;
  if (page.body === 'languages') body = <LanguageGrid />;
  else if (page.body === 'links') {
    body = (
      <div className="onboarding-links">
        <LinkRow
          glyph={<MessageCircle size={18} />}
          title={ONBOARDING_LINKS.news.title}
          subtitle={t('onb.news')}
          address={ONBOARDING_LINKS.news.address}
        />
        <LinkRow
          glyph={<MousePointer2 size={18} />}
          title={ONBOARDING_LINKS.author.title}
          subtitle={t('settings.author')}
          address={ONBOARDING_LINKS.author.address}
        />
      </div>
    );
  } else body = <Details lines={page.body} t={t} />;

  return (
    <div className="dialog-overlay" data-testid="onboarding" onClick={onClose}>
      <div className="onboarding-version">v{PAGE_VERSION}</div>
      <div className="onboarding-dialog" onClick={(event) => event.stopPropagation()}>
        <div className="onboarding-content">
          <div className="onboarding-icon-wrap">
            {Glyph ? <Glyph size={48} strokeWidth={1.2} /> : <img className="onboarding-logo" src="/logo.png" alt="Tovimark" />}
          </div>
          <div className="onboarding-title">{t(page.titleKey)}</div>
          {page.descKey && <div className="onboarding-desc">{t(page.descKey)}</div>}
          {body}
        </div>
        <div className="onboarding-footer">
          <div className="onboarding-dots">
            {ONBOARDING_PAGES.map((other, i) => (
              <div key={other.titleKey} className={`onboarding-dot${i === index ? ' active' : ''}`} onClick={() => setIndex(i)} />
            ))}
          </div>
          <div className="onboarding-actions">
            {index > 0 && (
              <button type="button" className="dialog-btn secondary" onClick={() => setIndex(index - 1)}>
                {t('onb.back')}
              </button>
            )}
            {last ? (
              <button type="button" className="dialog-btn primary" onClick={onClose}>
                {t('onb.start')}
              </button>
            ) : (
              <button type="button" className="dialog-btn primary" onClick={() => setIndex(index + 1)}>
                {t('onb.next')} <ArrowRight size={14} />
              </button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
