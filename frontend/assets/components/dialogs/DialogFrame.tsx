import type { ReactNode } from 'react';
import { useEscapeFirst } from '../shared/useEscapeFirst';

export interface DialogFrameProps {
  onDismiss: () => void;
  className?: string;
  testId?: string;
  children: ReactNode;
}

/** The dimmed backdrop and box of a modal dialog; Escape and a click on the backdrop dismiss it. */
export function DialogFrame({ onDismiss, className, testId, children }: DialogFrameProps) {
  useEscapeFirst(onDismiss);
  return (
    <div className="dialog-overlay" onClick={onDismiss}>
      <div className={`dialog${className ? ` ${className}` : ''}`} data-testid={testId} onClick={(event) => event.stopPropagation()}>
        {children}
      </div>
    </div>
  );
}
