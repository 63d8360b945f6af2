import { Check } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectLanguage } from '../../store/configSlice';
import { useEscapeFirst } from '../shared/useEscapeFirst';
import { ACCENT_TEXT } from './SettingsRows';
import { filterLanguages } from './settingsLogic';

interface Props {
  search: string;
  onSearch(text: string): void;
  onClose(): void;
}

/** The searchable language list, drawn over the whole window. */
export function SettingsLanguagePopup({ search, onSearch, onClose }: Props) {
  const t = useTranslator();
  const language = useAppStore(selectLanguage);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  useEscapeFirst(onClose);

  const choose = (code: string) => {
    useAppStore.getState().setLanguage(code);
    onClose();
  };

  return createPortal(
    <div className="lang-popup-overlay" onClick={onClose}>
      <div className="lang-popup" onClick={(event) => event.stopPropagation()}>
        <div className="lang-popup-header">{t('lang.select')}</div>
        <div className="lang-popup-search">
          <input ref={field} value={search} placeholder={t('lang.search')} onChange={(event) => onSearch(event.target.value)} />
        </div>
        <div className="lang-popup-list">
          {filterLanguages(search).map((entry) => (
            <div
              key={entry.code}
              className={`lang-popup-item${entry.code === language ? ' active' : ''}`}
              data-code={entry.code}
              onClick={() => choose(entry.code)}
            >
              <span>{entry.nativeName}</span>
              {entry.code === language && <Check size={14} style={ACCENT_TEXT} />}
            </div>
          ))}
        </div>
      </div>
    </div>,
    document.body,
  );
}
