import { useEffect, useRef, type CSSProperties } from 'react';

interface RenameFieldProps {
  className: string;
  value: string;
  onChange(text: string): void;
  /** Enter or leaving the field. */
  onCommit(): void;
  /** Escape. */
  onCancel(): void;
  style?: CSSProperties;
}

/** An edit field for a name in place: focused with its text selected; its presses stay inside it. */
export function RenameField({ className, value, onChange, onCommit, onCancel, style }: RenameFieldProps) {
  const field = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  // Enter and Escape end the edit; the blur that follows must not commit a second time.
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit();
    else onCancel();
  };
  return (
    <input
      ref={field}
      className={className}
      style={style}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Enter') finish(true);
        else if (event.key === 'Escape') finish(false);
      }}
      onBlur={() => finish(true)}
      onMouseDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
    />
  );
}
