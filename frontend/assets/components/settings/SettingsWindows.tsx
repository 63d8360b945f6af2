import { FolderUp, Monitor, Plus, type LucideIcon } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { ON_WINDOWS } from '../../lib/desktop';
import { SectionTitle, ToggleRow } from './SettingsRows';
import type { IntegrationFeature, WinIntegration } from './useWinIntegration';

const FEATURES: readonly [IntegrationFeature, string, string, LucideIcon][] = [
  ['context_menu', 'settings.winContextMenu', 'settings.winContextMenuDesc', Plus],
  ['default_handler', 'settings.winDefaultHandler', 'settings.winDefaultHandlerDesc', FolderUp],
  ['win_e', 'settings.winE', 'settings.winEDesc', Monitor],
];

/** The program's places in the desktop shell: folder menu, default folder handler, the folder key. */
export function SettingsWindows({ integration }: { integration: WinIntegration }) {
  const t = useTranslator();
  return (
    <>
      <SectionTitle first>{t('settings.winIntegration')}</SectionTitle>
      <div className="settings-row-desc">{t('settings.winIntegrationDesc')}</div>
      {FEATURES.map(([feature, labelKey, descKey, Glyph]) => {
        // Win+E has no counterpart on a freedesktop desktop: the row says so and takes no click.
        const absent = feature === 'win_e' && !ON_WINDOWS;
        return (
          <ToggleRow
            key={feature}
            glyph={<Glyph size={16} />}
            label={t(labelKey)}
            description={t(absent ? 'settings.winENone' : descKey)}
            on={integration.status[feature]}
            onFlip={() => void integration.flip(feature)}
            style={absent ? { opacity: 0.45, pointerEvents: 'none' } : undefined}
          />
        );
      })}
      <div className="settings-row-desc" style={{ marginTop: 16, opacity: 0.7 }}>
        {t('settings.winIntegrationNote')}
      </div>
    </>
  );
}
