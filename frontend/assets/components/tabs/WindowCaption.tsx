import { Minus, Square, X } from 'lucide-react';
import { windowOperation } from '../../shellApi';

// The caption's operations fail only when the shell refuses them; there is nothing to show then.
const runWindow = (operation: string) => () => void windowOperation(operation).catch(() => undefined);

/** The free part of the title bar, which moves the window, and the three caption buttons. */
export function WindowCaption() {
  return (
    <>
      <div
        className="tab-bar-spacer"
        onMouseDown={(event) => {
          if (event.button === 0 && event.detail < 2) runWindow('start_dragging')();
        }}
        onDoubleClick={runWindow('toggle_maximize')}
      />
      <div className="window-controls">
        <button type="button" className="win-btn" onClick={runWindow('minimize')}>
          <Minus size={14} />
        </button>
        <button type="button" className="win-btn" onClick={runWindow('toggle_maximize')}>
          <Square size={12} />
        </button>
        <button type="button" className="win-btn win-close" onClick={runWindow('close')}>
          <X size={14} />
        </button>
      </div>
    </>
  );
}
