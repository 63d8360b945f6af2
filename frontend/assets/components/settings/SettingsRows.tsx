// The building blocks every settings section is drawn with.
import type { CSSProperties, ReactNode } from 'react';

export const DANGER_TEXT: CSSProperties = { color: 'var(--danger)' };
export const ACCENT_TEXT: CSSProperties = { color: 'var(--accent)' };

/** A section's heading; the first of a tab sits at the top, later ones `gap` px below the content. */
export function SectionTitle({ first = false, gap = 20, children }: { first?: boolean; gap?: number; children: ReactNode }) {
  return (
    <div className="settings-section-title" style={first ? undefined : { marginTop: gap }}>
      {children}
    </div>
  );
}

export function Toggle({ on, style }: { on: boolean; style?: CSSProperties }) {
  return (
    <div className={`toggle-switch${on ? ' on' : ''}`} role="switch" aria-checked={on} style={style}>
      <div className="toggle-knob" />
    </div>
  );
}

interface RowProps {
  glyph?: ReactNode;
  label: ReactNode;
  labelStyle?: CSSProperties;
  description?: ReactNode;
  control?: ReactNode;
  onClick?(): void;
  style?: CSSProperties;
}

/** One setting: glyph, label and description at the left, its control at the right. */
export function SettingRow({ glyph, label, labelStyle, description, control, onClick, style }: RowProps) {
  return (
    <div className="settings-row" onClick={onClick} style={style}>
      <div className="settings-row-info">
        {glyph}
        <div>
          <div className="settings-row-label" style={labelStyle}>
            {label}
          </div>
          {description !== undefined && <div className="settings-row-desc">{description}</div>}
        </div>
      </div>
      {control}
    </div>
  );
}

/** A row that flips its setting when clicked anywhere on it. */
export function ToggleRow({ on, onFlip, ...row }: Omit<RowProps, 'control' | 'onClick'> & { on: boolean; onFlip(): void }) {
  return <SettingRow {...row} control={<Toggle on={on} />} onClick={onFlip} />;
}

export interface Choice<T> {
  value: T;
  label: string;
}

/** A row whose control is a native select calling `onChoose` with the chosen value. */
export function SelectRow<T extends string | number>({
  value,
  choices,
  onChoose,
  ...row
}: Omit<RowProps, 'control' | 'onClick'> & { value: T; choices: readonly Choice<T>[]; onChoose(value: T): void }) {
  const select = (
    <select
      className="settings-select"
      value={String(value)}
      onChange={(event) => {
        const chosen = choices.find((choice) => String(choice.value) === event.target.value);
        if (chosen) onChoose(chosen.value);
      }}
    >
      {choices.map((choice) => (
        <option key={String(choice.value)} value={String(choice.value)}>
          {choice.label}
        </option>
      ))}
    </select>
  );
  return <SettingRow {...row} control={select} />;
}
