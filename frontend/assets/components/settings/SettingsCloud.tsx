import { Cloud } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectGoogleDrive } from '../../store/cloudSlice';
import { ACCENT_TEXT, DANGER_TEXT, SectionTitle, SettingRow } from './SettingsRows';
import type { ArmedConfirmations } from './useArmedConfirmations';

const CONNECTED_DOT = {
  display: 'inline-block', width: 7, height: 7, borderRadius: '50%', background: '#4caf50', marginLeft: 6,
} as const;
const NO_ACCOUNTS_NOTE = { padding: '8px 12px', opacity: 0.5, fontSize: 11 } as const;
const DISCONNECT = 'cloudDisconnect';

/**
 * The cloud drive's sign-in: its state, and connecting (with why the last attempt failed) or (on a
 * second click) disconnecting.
 */
export function SettingsCloud({ confirmations }: { confirmations: ArmedConfirmations }) {
  const t = useTranslator();
  const { connected, loading, error } = useAppStore(selectGoogleDrive);
  const armed = confirmations.isArmed(DISCONNECT);

  const disconnect = () =>
    confirmations.click(DISCONNECT, () => {
      void useAppStore.getState().googleDisconnect();
      confirmations.disarm(DISCONNECT);
    });

  return (
    <>
      <SectionTitle first>{t('cloud.connectedDrives')}</SectionTitle>
      <SettingRow
        glyph={<Cloud size={16} />}
        label={
          <>
            Google Drive{connected && <span style={CONNECTED_DOT} data-testid="cloud-connected-dot" />}
          </>
        }
        description={t(connected ? 'cloud.connected' : 'cloud.notConnected')}
      />
      {connected ? (
        <SettingRow
          glyph={<Cloud size={16} />}
          label={t(armed ? 'cloud.disconnectConfirm' : 'cloud.disconnect')}
          labelStyle={DANGER_TEXT}
          description={armed ? t('cloud.disconnectConfirm') : undefined}
          onClick={disconnect}
        />
      ) : (
        <>
          <SettingRow
            glyph={<Cloud size={16} />}
            label={t(loading ? 'cloud.connecting' : 'cloud.connect')}
            labelStyle={ACCENT_TEXT}
            description={
              error && !loading ? (
                <span style={DANGER_TEXT} data-testid="cloud-connect-error">
                  {t('cloud.connectFailed')}: {error}
                </span>
              ) : undefined
            }
            onClick={() => void useAppStore.getState().googleAuth()}
          />
          <div style={NO_ACCOUNTS_NOTE}>{t('cloud.noAccounts')}</div>
        </>
      )}
    </>
  );
}
