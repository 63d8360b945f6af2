// A User Timing mark, "first-rows-painted", once the first rows of this document's first listing
// are on screen: the start-up benchmark reads it, and the web inspector's timeline shows it.
import { afterPaint } from './afterPaint';

let marked = false;

/** Marks the frame after the one that first drew rows (once per document). */
export function markFirstRowsPainted(): void {
  if (marked) return;
  marked = true;
  afterPaint(() => performance.mark('first-rows-painted'));
}
