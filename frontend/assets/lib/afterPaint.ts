/** Runs `callback` once the frame that shows what is drawn now is on screen. */
export function afterPaint(callback: () => void): void {
  // The first frame callback comes before that frame is drawn, the second after it.
  requestAnimationFrame(() => requestAnimationFrame(callback));
}
