import { Check } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectAppIcon, selectIconTheme, selectTheme } from '../../store/configSlice';
import { ICON_STYLES } from '../../theme/icon_styles';
import { THEMES, type ThemeGroup } from '../../theme/themes';
import { SettingsBackground } from './SettingsBackground';
import { ACCENT_TEXT, SectionTitle, SettingRow } from './SettingsRows';
import { SettingsThemeCard } from './SettingsThemeCard';
import { themeDisplayName } from './settingsLogic';

const THEME_GROUPS: readonly [ThemeGroup, string][] = [
  ['Тематические', 'settings.themed'],
  ['Тёмные', 'settings.dark'],
  ['Светлые', 'settings.light'],
  ['Специальные', 'settings.special'],
];

const APP_ICONS = [
  ['mascot', 'settings.appIconMascot'],
  ['folder-mascot', 'settings.appIconFolderMascot'],
  ['folder', 'settings.appIconFolder'],
] as const;

const GROUP_CAPTION = { fontWeight: 600, marginTop: 8, marginBottom: 4 } as const;

/** Colour theme, icon style, the application's icon and the file area's background. */
export function SettingsAppearance() {
  const t = useTranslator();
  const store = useAppStore.getState;
  const theme = useAppStore(selectTheme);
  const iconTheme = useAppStore(selectIconTheme);
  const appIcon = useAppStore(selectAppIcon);

  return (
    <>
      <SectionTitle first>{t('settings.colorTheme')}</SectionTitle>
      {THEME_GROUPS.map(([group, captionKey]) => (
        <div key={group} data-theme-group={group}>
          <div className="settings-row-desc" style={GROUP_CAPTION}>
            {t(captionKey)}
          </div>
          <div className="theme-grid">
            {THEMES.filter((definition) => definition.group === group).map((definition) => (
              <SettingsThemeCard
                key={definition.id}
                theme={definition}
                name={themeDisplayName(definition, t)}
                active={definition.id === theme}
                onPick={() => store().setTheme(definition.id)}
              />
            ))}
          </div>
        </div>
      ))}

      <SectionTitle>{t('settings.iconStyle')}</SectionTitle>
      {ICON_STYLES.map((style) => (
        <SettingRow
          key={style.id}
          label={style.name}
          description={style.description}
          control={style.id === iconTheme ? <Check size={16} style={ACCENT_TEXT} /> : undefined}
          onClick={() => store().setIconTheme(style.id)}
        />
      ))}

      <SectionTitle>{t('settings.appIcon')}</SectionTitle>
      <div className="settings-row-desc" style={{ marginBottom: 8 }}>
        {t('settings.appIconDesc')}
      </div>
      <div className="app-icon-choices">
        {APP_ICONS.map(([id, labelKey]) => (
          <div
            key={id}
            className={`app-icon-choice${appIcon === id ? ' active' : ''}`}
            data-app-icon={id}
            onClick={() => store().setAppIcon(id)}
          >
            <img src={`/app-icons/${id}.png`} alt="" />
            <span>{t(labelKey)}</span>
            {appIcon === id && <Check size={14} className="app-icon-check" />}
          </div>
        ))}
      </div>

      <SectionTitle>{t('bg.title')}</SectionTitle>
      <SettingsBackground />
    </>
  );
}
