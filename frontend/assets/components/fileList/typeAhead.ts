// Finding an item by typing the start of its name.

export const TYPE_AHEAD_PAUSE_MS = 800;

export interface TypeAheadBuffer {
  text: string;
  at: number;
}

export interface TypeAheadResult {
  buffer: TypeAheadBuffer;
  /** Position of the item to select, or null when none matches. */
  found: number | null;
}

/**
 * One typed character at time `now`: repeating a lone letter steps to the next item that
 * begins with it; several letters typed in quick succession narrow by prefix.
 */
export function typeAhead(
  buffer: TypeAheadBuffer,
  character: string,
  now: number,
  names: readonly string[],
  current: number,
): TypeAheadResult {
  const typed = character.toLowerCase();
  const sameLetter = [...buffer.text].length === 1 && buffer.text === typed;
  let text = now - buffer.at > TYPE_AHEAD_PAUSE_MS ? '' : buffer.text;
  text += typed;
  if (names.length === 0) return { buffer: { text, at: now }, found: null };
  let prefix = text;
  let from = current === -1 ? 0 : current;
  if (sameLetter) {
    text = typed;
    prefix = typed;
    from = current + 1;
  }
  for (let offset = 0; offset < names.length; offset += 1) {
    const position = (((from + offset) % names.length) + names.length) % names.length;
    if (names[position].toLowerCase().startsWith(prefix)) return { buffer: { text, at: now }, found: position };
  }
  return { buffer: { text, at: now }, found: null };
}
