import { ExternalLink, RotateCcw, Trash2 } from 'lucide-react';
import { clearLogs, openLogsFolder } from '../../store/errorLog';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectSendErrorReports } from '../../store/configSlice';
import { uninstallApp } from '../../store/installation';
import { PAGE_VERSION } from '../updates/pageVersion';
import { DANGER_TEXT, SectionTitle, SettingRow, ToggleRow } from './SettingsRows';
import type { ArmedConfirmations } from './useArmedConfirmations';

const PRODUCT_NAME = 'Zemrath Tovimark';
const LOG_PATH_LINE = { fontSize: 11, opacity: 0.6, wordBreak: 'break-all', padding: '4px 8px' } as const;
const BUTTONS = { display: 'flex', gap: 8, padding: '4px 8px' } as const;

function quietly(work: () => Promise<unknown>) {
  work().catch(() => undefined);
}

/** Opens the welcome dialog again: it appears once the settings tab is gone (or over it, when it is the last). */
function showWelcome() {
  const store = useAppStore.getState();
  useAppStore.setState({ onboardingDone: false });
  store.closeTab(store.activeTabId);
}

interface Props {
  confirmations: ArmedConfirmations;
  /** The error log's path as the back end answered it; null when unknown. */
  logPath: string | null;
}

/** The product, the welcome dialog, diagnostics, the reset and the uninstaller. */
export function SettingsAbout({ confirmations, logPath }: Props) {
  const t = useTranslator();
  const sendErrorReports = useAppStore(selectSendErrorReports);
  const resetArmed = confirmations.isArmed('reset');
  const uninstallArmed = confirmations.isArmed('uninstall');

  const reset = () =>
    confirmations.click('reset', () => {
      useAppStore.getState().resetApp();
      confirmations.disarm('reset');
    });

  // On success the program ends while the call is pending; a refusal only disarms the row.
  const uninstall = () =>
    confirmations.click('uninstall', () => {
      uninstallApp().catch(() => confirmations.disarm('uninstall'));
    });

  return (
    <>
      <div className="settings-about-section">
        <img className="settings-logo-large" src="/logo.png" alt={PRODUCT_NAME} />
        <div className="settings-app-name-large">{PRODUCT_NAME}</div>
        <div className="settings-version-large">
          {t('settings.version')} {PAGE_VERSION}
        </div>
        <div className="settings-description">{t('settings.description')}</div>
      </div>

      <SectionTitle>{t('settings.other')}</SectionTitle>
      <SettingRow
        glyph={<ExternalLink size={16} />}
        label={t('settings.showWelcome')}
        description={t('settings.showWelcomeDesc')}
        onClick={showWelcome}
      />

      <SectionTitle>{t('settings.diagnostics')}</SectionTitle>
      <ToggleRow
        glyph={<ExternalLink size={16} />}
        label={t('settings.sendReports')}
        description={t('settings.sendReportsDesc')}
        on={sendErrorReports}
        onFlip={() => useAppStore.getState().toggleSendErrorReports()}
      />
      <div style={LOG_PATH_LINE} data-testid="log-path">
        {t('settings.logsPath')}: {logPath || '—'}
      </div>
      <div style={BUTTONS}>
        <button type="button" className="settings-btn" onClick={() => quietly(openLogsFolder)}>
          {t('settings.openLogs')}
        </button>
        <button type="button" className="settings-btn" onClick={() => quietly(clearLogs)}>
          {t('settings.clearLogs')}
        </button>
      </div>

      <SectionTitle>{t('settings.reset')}</SectionTitle>
      <SettingRow
        glyph={<RotateCcw size={16} />}
        label={t(resetArmed ? 'settings.resetConfirm' : 'settings.resetApp')}
        labelStyle={resetArmed ? DANGER_TEXT : undefined}
        description={t('settings.resetDesc')}
        onClick={reset}
      />
      <SettingRow
        glyph={<Trash2 size={16} />}
        label={t(uninstallArmed ? 'settings.uninstallConfirm' : 'settings.uninstallApp')}
        labelStyle={uninstallArmed ? DANGER_TEXT : undefined}
        description={t('settings.uninstallDesc')}
        onClick={uninstall}
      />
    </>
  );
}
