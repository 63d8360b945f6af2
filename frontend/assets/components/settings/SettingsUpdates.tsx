import { Download, FlaskConical } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { UpdateProgressScene } from '../../icons/UpdateProgressScene';
import { useAppStore } from '../../store';
import { selectBetaUpdates, selectLanguage } from '../../store/configSlice';
import { PAGE_VERSION } from '../updates/pageVersion';
import { ACCENT_TEXT, SectionTitle, SettingRow, ToggleRow } from './SettingsRows';
import type { UpdateFlow, UpdateRowState } from '../updates/useUpdateFlow';

const VERSION_LINE = { padding: '8px 12px', opacity: 0.6, fontSize: 11 } as const;

interface RowText {
  label: string;
  lines: { text: string; accent: boolean }[];
}

function rowText(state: UpdateRowState, percent: number, t: (key: string) => string): RowText {
  if (state === null) return { label: t('settings.checkUpdates'), lines: [] };
  if (state === 'checking') return { label: t('settings.checking'), lines: [] };
  if (state === 'downloading') return { label: `${t('settings.downloading')} ${percent}%`, lines: [] };
  if (state === 'ready') return { label: t('settings.installRestart'), lines: [{ text: t('settings.installDesc'), accent: true }] };
  if ('failed' in state) return { label: state.failed, lines: [] };
  if ('error' in state) return { label: t('settings.noConnection'), lines: [] };
  if (!state.hasUpdate) return { label: t('settings.latestVersion'), lines: [] };
  const lines = [];
  if (state.notes !== '') lines.push({ text: state.notes, accent: false });
  if (state.url !== '') lines.push({ text: t('settings.downloadInstall'), accent: true });
  return { label: `v${state.version}${state.beta ? ' (beta)' : ''}`, lines };
}

/** The update check, download and install, the beta switch and the page's version. */
export function SettingsUpdates({ flow }: { flow: UpdateFlow }) {
  const t = useTranslator();
  const language = useAppStore(selectLanguage);
  const betaUpdates = useAppStore(selectBetaUpdates);
  const { label, lines } = rowText(flow.state, flow.percent, t);
  return (
    <>
      <SectionTitle first>{t('settings.checkUpdates')}</SectionTitle>
      {flow.state === 'downloading' && (
        <div style={{ position: 'relative', marginBottom: 8 }} data-testid="update-progress">
          <UpdateProgressScene progress={flow.percent} lang={language} />
          <div className="korvel-progress-text">{flow.percent}%</div>
        </div>
      )}
      <SettingRow
        glyph={<Download size={16} />}
        label={label}
        description={
          lines.length === 0
            ? undefined
            : lines.map((line) => (
                <div key={line.text} style={line.accent ? ACCENT_TEXT : undefined}>
                  {line.text}
                </div>
              ))
        }
        onClick={flow.click}
      />
      <SectionTitle>Beta</SectionTitle>
      <ToggleRow
        glyph={<FlaskConical size={16} />}
        label={`Beta-${t('settings.updates').toLowerCase()}`}
        description={betaUpdates ? 'Beta + Stable' : 'Stable'}
        on={betaUpdates}
        onFlip={() => {
          useAppStore.getState().setBetaUpdates(!betaUpdates);
          flow.reset();
        }}
      />
      <div style={VERSION_LINE}>
        {t('settings.version')}: {PAGE_VERSION}
      </div>
    </>
  );
}
