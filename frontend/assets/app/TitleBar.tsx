import type { MouseEvent } from 'react';
import { Minus, Square, X } from 'lucide-react';
import { invokeCommand } from '../bridge';

// Window commands fail only when the shell refuses them; the title bar has nothing to show then.
function windowCommand(name: string): void {
  invokeCommand(`plugin:window|${name}`).catch((error) => console.warn(name, error));
}

/** The window's own title bar: a drag region with the three window buttons. */
export function TitleBar({ title }: { title: string }) {
  const startDragging = (event: MouseEvent<HTMLDivElement>) => {
    if (event.button !== 0 || (event.target as Element).closest('button')) return;
    if (event.detail === 2) windowCommand('toggle_maximize');
    else windowCommand('start_dragging');
  };
  return (
    <div className="title-bar" data-testid="title-bar" onMouseDown={startDragging}>
      <img className="title-bar-logo" src="/app-icons/mascot.png" alt="" draggable={false} />
      <span className="title-bar-title">{title}</span>
      <div className="title-bar-buttons">
        <button type="button" data-testid="window-minimize" title="Minimize" onClick={() => windowCommand('minimize')}>
          <Minus size={14} />
        </button>
        <button type="button" data-testid="window-maximize" title="Maximize" onClick={() => windowCommand('toggle_maximize')}>
          <Square size={12} />
        </button>
        <button
          type="button"
          className="close"
          data-testid="window-close"
          title="Close"
          onClick={() => windowCommand('close')}
        >
          <X size={14} />
        </button>
      </div>
    </div>
  );
}
