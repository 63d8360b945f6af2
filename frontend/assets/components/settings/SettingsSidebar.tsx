import { Bookmark, Clock, HardDrive, Star, type LucideIcon } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectSidebarConfig } from '../../store/configSlice';
import { SectionTitle, ToggleRow } from './SettingsRows';

const SECTIONS: readonly [string, string, LucideIcon][] = [
  ['quickAccess', 'sidebarCfg.quickAccess', Star],
  ['bookmarks', 'sidebarCfg.bookmarks', Bookmark],
  ['drives', 'sidebarCfg.drives', HardDrive],
  ['recent', 'sidebarCfg.recent', Clock],
];

/** Which sections the sidebar shows. */
export function SettingsSidebar() {
  const t = useTranslator();
  const sidebarConfig = useAppStore(selectSidebarConfig);
  return (
    <>
      <SectionTitle first>{t('settings.sidebarSections')}</SectionTitle>
      <div className="settings-row-desc">{t('settings.sidebarDesc')}</div>
      {SECTIONS.map(([key, labelKey, Glyph]) => (
        <ToggleRow
          key={key}
          glyph={<Glyph size={16} />}
          label={t(labelKey)}
          on={sidebarConfig[key] === true}
          onFlip={() => useAppStore.getState().setSidebarConfig(key, !sidebarConfig[key])}
        />
      ))}
    </>
  );
}
