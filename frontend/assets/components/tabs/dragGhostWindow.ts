// The small ghost window that follows the pointer while a tab is dragged out.
import { GHOST_WINDOW_OPTIONS, createWindow, setWindowPosition, windowOperation } from '../../store/shellApi';

const GHOST_MOVE_INTERVAL_MS = 16;

const ignore = () => undefined;

/** The always-on-top pill that shows where a detaching tab will land; its failures are ignored. */
export class DragGhostWindow {
  destroyed = false;
  hidden = false;
  lastMove = 0;
  readonly label: string;

  constructor(title: string, x: number, y: number, private readonly clock: () => number = Date.now) {
    this.label = `tab-ghost-${clock()}`;
    createWindow(this.label, { url: `ghost.html#${encodeURIComponent(title)}`, x, y, ...GHOST_WINDOW_OPTIONS }).then(
      () => {
        if (this.destroyed) windowOperation('close', this.label).catch(ignore);
      },
      () => {
        this.destroyed = true;
      },
    );
  }

  update(x: number, y: number): void {
    if (this.destroyed) return;
    if (this.hidden) {
      this.hidden = false;
      windowOperation('show', this.label).catch(ignore);
    }
    const now = this.clock();
    if (now - this.lastMove < GHOST_MOVE_INTERVAL_MS) return;
    this.lastMove = now;
    setWindowPosition(this.label, x, y).catch(ignore);
  }

  hide(): void {
    if (this.destroyed || this.hidden) return;
    this.hidden = true;
    windowOperation('hide', this.label).catch(ignore);
  }

  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    windowOperation('close', this.label).catch(ignore);
  }
}
