import { useEffect, useRef, type MouseEvent } from 'react';
import { Minus, Square, X } from 'lucide-react';
import type { WindowOperation } from '../../backend';
import { windowOperation } from '../../store/shellApi';
import { passedThreshold } from './tabStrip';

// The caption's operations fail only when the shell refuses them; there is nothing to show then.
const runWindow = (operation: WindowOperation) => () => void windowOperation(operation).catch(() => undefined);

/**
 * A press on the caption becomes a window move only once the pointer travels: a window manager
 * takes the pointer for the move, and the page would never see the second click of a double
 * click that maximizes.
 */
function useMoveAfterTravel() {
  const press = useRef<{ x: number; y: number } | null>(null);
  useEffect(() => {
    const onMove = (event: globalThis.MouseEvent) => {
      if (!press.current) return;
      if ((event.buttons & 1) === 0) {
        press.current = null;
        return;
      }
      if (!passedThreshold(press.current, { x: event.clientX, y: event.clientY })) return;
      press.current = null;
      runWindow('start_dragging')();
    };
    const onUp = () => {
      press.current = null;
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
  }, []);
  return (event: MouseEvent) => {
    press.current = event.button === 0 && event.detail < 2 ? { x: event.clientX, y: event.clientY } : null;
  };
}

/** The free part of the title bar, which moves the window, and the three caption buttons. */
export function WindowCaption() {
  const onPress = useMoveAfterTravel();
  return (
    <>
      <div className="tab-bar-spacer" onMouseDown={onPress} onDoubleClick={runWindow('toggle_maximize')} />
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
