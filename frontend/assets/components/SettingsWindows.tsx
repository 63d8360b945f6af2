import { FolderUp, Monitor, Plus, type LucideIcon } from 'lucide-react';
import { translateKey } from '../i18n';
import { SectionTitle, ToggleRow } from './SettingsRows';
import type { IntegrationFeature, WinIntegration } from './useWinIntegration';

const FEATURES: readonly [IntegrationFeature, string, string, LucideIcon][] = [
  ['context_menu', 'settings.winContextMenu', 'settings.winContextMenuDesc', Plus],
  ['default_handler', 'settings.winDefaultHandler', 'settings.winDefaultHandlerDesc', FolderUp],
  ['win_e', 'settings.winE', 'settings.winEDesc', Monitor],
];

/** The program's places in the desktop shell: folder menu, default folder handler, the folder key. */
export function SettingsWindows({ integration }: { integration: WinIntegration }) {
  const t = translateKey();
  return (
    <>
      <SectionTitle first>{t('settings.winIntegration')}</SectionTitle>
      <div className="settings-row-desc">{t('settings.winIntegrationDesc')}</div>
      {FEATURES.map(([feature, labelKey, descKey, Glyph]) => (
        <ToggleRow
          key={feature}
          glyph={<Glyph size={16} />}
          label={t(labelKey)}
          description={t(descKey)}
          on={integration.status[feature]}
          onFlip={() => void integration.flip(feature)}
        />
      ))}
      <div className="settings-row-desc" style={{ marginTop: 16, opacity: 0.7 }}>
        {t('settings.winIntegrationNote')}
      </div>
    </>
  );
}
