import {
  Cloud, Download, HardDrive, Monitor, Palette, PanelLeft, PanelsTopLeft, Settings2, type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { errorLogPath } from '../../store/errorLog';
import { useTranslator } from '../../i18n';
import { onWindowEvent } from '../../lib/windowEvents';
import { useAppStore } from '../../store';
import { activeTab } from '../../store/helpers';
import { SettingsAbout } from './SettingsAbout';
import { SettingsAppearance } from './SettingsAppearance';
import { SettingsCloud } from './SettingsCloud';
import { SettingsDisplay } from './SettingsDisplay';
import { SettingsSidebar } from './SettingsSidebar';
import { SettingsToolbar } from './SettingsToolbar';
import { SettingsUpdates } from './SettingsUpdates';
import { SettingsWindows } from './SettingsWindows';
import { withSettingsScroll, withSettingsSection } from './settingsLogic';
import { useArmedConfirmations } from './useArmedConfirmations';
import { useUpdateFlow } from '../updates/useUpdateFlow';
import { useWinIntegration } from './useWinIntegration';

const SECTIONS: readonly [string, string, LucideIcon][] = [
  ['display', 'settings.display', Monitor],
  ['appearance', 'settings.appearance', Palette],
  ['toolbar', 'settings.toolbar', PanelsTopLeft],
  ['sidebar', 'settings.sidebar', PanelLeft],
  ['windows', 'settings.winIntegration', HardDrive],
  ['cloud', 'settings.cloudDrives', Cloud],
  ['updates', 'settings.updates', Download],
  ['about', 'settings.about', Settings2],
];

const SCROLL_SETTLE_MS = 100;

function useLogPath(): string | null {
  const [path, setPath] = useState<string | null>(null);
  useEffect(() => {
    let mounted = true;
    errorLogPath()
      .then((answer) => mounted && setPath(typeof answer === 'string' ? answer : null))
      .catch(() => undefined);
    return () => {
      mounted = false;
    };
  }, []);
  return path;
}

/** The settings screen shown in the settings tab: its sections at the left, the chosen one at the right. */
export function SettingsPage() {
  const t = useTranslator();
  const [shown, setShown] = useState(() => activeTab(useAppStore.getState())?.settingsInitialTab ?? 'display');
  const content = useRef<HTMLDivElement>(null);
  const scrollTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const confirmations = useArmedConfirmations();
  const integration = useWinIntegration();
  const updates = useUpdateFlow();
  const logPath = useLogPath();

  const switchTo = useCallback((section: string) => {
    setShown(section);
    useAppStore.setState({ tabs: withSettingsSection(useAppStore.getState().tabs, section) });
    if (content.current) content.current.scrollTop = 0;
  }, []);

  useEffect(
    () =>
      onWindowEvent('settings-switch-tab', (section) => {
        if (typeof section === 'string' && section !== '') switchTo(section);
      }),
    [switchTo],
  );

  useLayoutEffect(() => {
    const offset = activeTab(useAppStore.getState())?.settingsScroll ?? 0;
    if (offset > 0 && content.current) content.current.scrollTop = offset;
  }, []);

  useEffect(
    () => () => {
      if (scrollTimer.current) clearTimeout(scrollTimer.current);
    },
    [],
  );

  const onScroll = () => {
    if (scrollTimer.current) clearTimeout(scrollTimer.current);
    scrollTimer.current = setTimeout(() => {
      scrollTimer.current = null;
      const offset = content.current?.scrollTop ?? 0;
      const state = useAppStore.getState();
      useAppStore.setState({ tabs: withSettingsScroll(state.tabs, state.activeTabId, offset) });
    }, SCROLL_SETTLE_MS);
  };

  const sections: Record<string, ReactNode> = {
    display: <SettingsDisplay />,
    appearance: <SettingsAppearance />,
    toolbar: <SettingsToolbar />,
    sidebar: <SettingsSidebar />,
    windows: <SettingsWindows integration={integration} />,
    cloud: <SettingsCloud confirmations={confirmations} />,
    updates: <SettingsUpdates flow={updates} />,
    about: <SettingsAbout confirmations={confirmations} logPath={logPath} />,
  };

  return (
    <div className="settings-page" data-testid="settings-page">
      <div className="settings-nav">
        {SECTIONS.map(([id, labelKey, Glyph]) => (
          <div
            key={id}
            className={`settings-nav-item${id === shown ? ' active' : ''}`}
            data-section={id}
            onClick={() => switchTo(id)}
          >
            <Glyph size={16} /> {t(labelKey)}
          </div>
        ))}
      </div>
      <div className="settings-content" ref={content} onScroll={onScroll}>
        {sections[shown]}
      </div>
    </div>
  );
}
