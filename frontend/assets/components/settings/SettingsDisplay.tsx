import { Clock, Eye, EyeOff, FileText, FolderUp, LayoutGrid, Monitor, PanelsTopLeft, Plus, X } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useTranslator } from '../../i18n';
import { LanguageRunners } from '../../icons/LanguageRunners';
import { useAppStore } from '../../store';
import {
  selectClickToOpen,
  selectLanguage,
  selectNewTabInGroup,
  selectNewTabPosition,
  selectTabCloseButton,
  selectTabCloseHover,
} from '../../store/configSlice';
import { selectIconSize, selectListingSwitch } from '../../store/listingSlice';
import { selectHistoryRetentionDays } from '../../store/tabsSlice';
import { IconSizeSlider } from '../toolbar/IconSizeSlider';
import { DANGER_TEXT, SectionTitle, SelectRow, SettingRow, ToggleRow } from './SettingsRows';
import { SettingsLanguagePopup } from './SettingsLanguagePopup';
import { nativeLanguageName } from './settingsLogic';

const RETENTION_DAYS = [7, 14, 30, 60, 90] as const;
const DISABLED_ROW = { opacity: 0.45, pointerEvents: 'none' } as const;

interface FileSwitchEntry {
  setting: 'showExtensions' | 'showHidden' | 'foldersFirst' | 'showThumbnails';
  flip: 'toggleShowExtensions' | 'toggleHidden' | 'toggleFoldersFirst' | 'toggleThumbnails';
  labelKey: string;
  descKey: string;
  glyph(on: boolean): ReactNode;
}

const FILE_SWITCHES: readonly FileSwitchEntry[] = [
  {
    setting: 'showExtensions',
    flip: 'toggleShowExtensions',
    labelKey: 'settings.extensions',
    descKey: 'settings.extensionsDesc',
    glyph: () => <FileText size={16} />,
  },
  // Hidden items go through toggleHidden, which also lists the folder again.
  {
    setting: 'showHidden',
    flip: 'toggleHidden',
    labelKey: 'settings.hiddenFiles',
    descKey: 'settings.hiddenDesc',
    glyph: (on) => (on ? <Eye size={16} /> : <EyeOff size={16} />),
  },
  {
    setting: 'foldersFirst',
    flip: 'toggleFoldersFirst',
    labelKey: 'settings.foldersTop',
    descKey: 'settings.foldersTopDesc',
    glyph: () => <FolderUp size={16} />,
  },
  {
    setting: 'showThumbnails',
    flip: 'toggleThumbnails',
    labelKey: 'settings.thumbnails',
    descKey: 'settings.thumbnailsDesc',
    glyph: () => <LayoutGrid size={16} />,
  },
];

function FileSwitch({ setting, flip, labelKey, descKey, glyph }: FileSwitchEntry) {
  const t = useTranslator();
  const on = useAppStore(selectListingSwitch(setting));
  return (
    <ToggleRow
      glyph={glyph(on)}
      label={t(labelKey)}
      description={t(descKey)}
      on={on}
      onFlip={() => useAppStore.getState()[flip]()}
    />
  );
}

function LanguageBlock() {
  const language = useAppStore(selectLanguage);
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  const show = () => {
    setSearch('');
    setOpen(true);
  };
  return (
    <>
      <div className="lang-feature" onClick={show}>
        <LanguageRunners />
        <div className="lang-feature-row">
          <span className="lang-feature-current">{nativeLanguageName(language)}</span>
          <span className="lang-feature-code">{language.toUpperCase()}</span>
        </div>
      </div>
      {open && <SettingsLanguagePopup search={search} onSearch={setSearch} onClose={() => setOpen(false)} />}
    </>
  );
}

/** Language, how files and tabs behave, the closed-tab history and the icon size. */
export function SettingsDisplay() {
  const t = useTranslator();
  const store = useAppStore.getState;
  const clickToOpen = useAppStore(selectClickToOpen);
  const newTabPosition = useAppStore(selectNewTabPosition);
  const newTabInGroup = useAppStore(selectNewTabInGroup);
  const tabCloseButton = useAppStore(selectTabCloseButton);
  const tabCloseHover = useAppStore(selectTabCloseHover);
  const historyRetentionDays = useAppStore(selectHistoryRetentionDays);
  const iconSize = useAppStore(selectIconSize);

  return (
    <>
      <SectionTitle first>{t('settings.language')}</SectionTitle>
      <LanguageBlock />

      <SectionTitle>{t('settings.files')}</SectionTitle>
      {FILE_SWITCHES.map((entry) => (
        <FileSwitch key={entry.setting} {...entry} />
      ))}
      <SelectRow
        glyph={<Monitor size={16} />}
        label={t('settings.clickMode')}
        description={t('settings.clickModeDesc')}
        value={clickToOpen}
        choices={[
          { value: 'double', label: t('settings.clickDouble') },
          { value: 'single', label: t('settings.clickSingle') },
        ]}
        onChoose={(value) => store().setClickToOpen(value)}
      />

      <SectionTitle>{t('settings.tabs')}</SectionTitle>
      <SelectRow
        glyph={<Plus size={16} />}
        label={t('settings.newTab')}
        description={t(newTabPosition === 'end' ? 'settings.newTabEnd' : 'settings.newTabNext')}
        value={newTabPosition}
        choices={[
          { value: 'end', label: t('settings.atEnd') },
          { value: 'afterActive', label: t('settings.nearby') },
        ]}
        onChoose={(value) => store().setNewTabPosition(value)}
      />
      <ToggleRow
        glyph={<PanelsTopLeft size={16} />}
        label={t('settings.newTabInGroup')}
        description={t('settings.newTabInGroupDesc')}
        on={newTabInGroup}
        onFlip={() => store().setNewTabInGroup(!newTabInGroup)}
      />
      <SelectRow
        glyph={<X size={16} />}
        label={t('settings.tabClose')}
        description={t('settings.tabCloseDesc')}
        value={tabCloseButton}
        choices={[
          { value: 'active', label: t('settings.tabCloseActive') },
          { value: 'all', label: t('settings.tabCloseAll') },
          { value: 'none', label: t('settings.tabCloseNone') },
        ]}
        onChoose={(value) => store().setTabCloseButton(value)}
      />
      <ToggleRow
        glyph={<Eye size={16} />}
        label={t('settings.tabCloseHover')}
        description={t('settings.tabCloseHoverDesc')}
        on={tabCloseHover}
        onFlip={() => store().setTabCloseHover(!tabCloseHover)}
        style={tabCloseButton === 'none' ? DISABLED_ROW : undefined}
      />

      <SectionTitle>{t('settings.history')}</SectionTitle>
      <SelectRow
        glyph={<Clock size={16} />}
        label={t('settings.keepHistory')}
        description={`${t('settings.keepHistoryDesc')}. ${t('settings.keepHistoryNote')}`}
        value={historyRetentionDays}
        choices={RETENTION_DAYS.map((days) => ({ value: days, label: `${days} ${t('settings.days')}` }))}
        onChoose={(value) => store().setHistoryRetentionDays(value)}
      />
      <SettingRow
        glyph={<X size={16} />}
        label={t('settings.clearHistory')}
        labelStyle={DANGER_TEXT}
        onClick={() => store().clearClosedHistory()}
      />

      <SectionTitle>{t('settings.iconSize')}</SectionTitle>
      <div className="settings-icon-size">
        <span>{iconSize}px</span>
        <IconSizeSlider iconSize={iconSize} />
      </div>
    </>
  );
}
