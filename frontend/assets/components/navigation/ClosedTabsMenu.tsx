import { useEffect, useRef, useState } from 'react';
import { ChevronDown, Folder, RotateCcw } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { shownText } from '../../lib/nameText';
import { lastSegment } from '../../lib/paths';
import { useAppStore } from '../../store';
import { selectClosedTabs, selectHistoryRetentionDays } from '../../store/tabsSlice';
import { ACCENT_TEXT } from '../shared/accent';
import { recentClosedTabs, shortDate } from './navLogic';
import { tooltip } from '../shared/tooltip';
import { useEscapeFirst } from '../shared/useEscapeFirst';

const SHORT_LIST = 10;

/** The reopen button and the drop-down of recently closed tabs. */
export function ClosedTabsMenu() {
  const t = useTranslator();
  const closedTabs = useAppStore(selectClosedTabs);
  const retention = useAppStore(selectHistoryRetentionDays);
  const [open, setOpen] = useState(false);
  const [showAll, setShowAll] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const recent = recentClosedTabs(closedTabs, retention, Date.now());

  const close = () => {
    setOpen(false);
    setShowAll(false);
  };
  useEscapeFirst(close, open);
  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (!wrapper.current?.contains(event.target as Node)) close();
    };
    window.addEventListener('click', closeOutside);
    return () => window.removeEventListener('click', closeOutside);
  }, [open]);

  const shown = showAll ? recent : recent.slice(0, SHORT_LIST);
  return (
    <div className="tab-history-wrapper" ref={wrapper}>
      <button
        type="button"
        className="nav-btn"
        {...tooltip(t('nav.reopenTab'))}
        disabled={recent.length === 0}
        onClick={() => useAppStore.getState().reopenLastTab()}
      >
        <RotateCcw size={16} />
      </button>
      <button
        type="button"
        className="tab-history-arrow nav-size"
        disabled={recent.length === 0}
        onClick={() => setOpen(!open)}
      >
        <ChevronDown size={12} />
      </button>
      {open && (
        <div className="tab-history-dropdown" style={showAll ? { maxHeight: '70vh', overflowY: 'auto' } : undefined}>
          <div className="context-menu-label">
            {showAll ? `${t('nav.allHistory')} (${recent.length})` : t('nav.recentClosed')}
          </div>
          {shown.map(({ entry, index }) => (
            <div
              key={`${index}-${entry.closedAt}`}
              className="context-menu-item"
              onClick={() => {
                useAppStore.getState().reopenTab(index);
                if (!showAll) setOpen(false);
              }}
            >
              <Folder size={14} />
              <span>{shownText(entry.title || lastSegment(entry.path)) || t('tab.new')}</span>
              {showAll && <span className="shortcut">{shortDate(entry.closedAt)}</span>}
            </div>
          ))}
          <div className="context-menu-divider" />
          <div
            className="context-menu-item"
            style={ACCENT_TEXT}
            onClick={() => {
              if (showAll) setOpen(false);
              setShowAll(!showAll);
            }}
          >
            {t(showAll ? 'nav.collapse' : 'nav.allHistory')}
          </div>
        </div>
      )}
    </div>
  );
}
