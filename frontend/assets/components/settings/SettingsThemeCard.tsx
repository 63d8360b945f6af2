import { Check } from 'lucide-react';
import type { ThemeDefinition } from '../../theme/themes';

const LINE = { height: 3, borderRadius: 1 } as const;

interface Props {
  theme: ThemeDefinition;
  name: string;
  active: boolean;
  onPick(): void;
}

/** A theme's miniature window, drawn in the theme's own colours, and its name. */
export function SettingsThemeCard({ theme, name, active, onPick }: Props) {
  const { colors } = theme;
  return (
    <div className={`theme-card${active ? ' active' : ''}`} data-theme-id={theme.id} onClick={onPick}>
      <div className="theme-preview">
        <div className="theme-bar" style={{ background: colors.bgSecondary, borderBottom: `2px solid ${colors.accent}` }} />
        <div className="theme-body" style={{ background: colors.bgPrimary }}>
          <div className="theme-sidebar" style={{ background: colors.bgSecondary }} />
          <div className="theme-content" style={{ background: colors.bgPrimary }}>
            <div style={{ ...LINE, background: colors.bgSelected, marginBottom: 2 }} />
            <div style={{ ...LINE, background: colors.bgHover, marginBottom: 2 }} />
            <div style={{ ...LINE, background: colors.bgHover }} />
          </div>
        </div>
      </div>
      <div className="theme-name">{name}</div>
      {active && <Check size={12} className="theme-check" />}
    </div>
  );
}
