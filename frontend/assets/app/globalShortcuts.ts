// The window's keyboard shortcuts. Letters are matched by the Latin letter the key types,
// else by the physical key, so Caps Lock and non-Latin layouts keep them working.

export type ShortcutAction =
  | 'copy' | 'cut' | 'paste' | 'selectAll' | 'undo' | 'delete' | 'deleteForever' | 'refresh' | 'newTab' | 'closeTab'
  | 'back' | 'forward' | 'up';

export interface Shortcut {
  action: ShortcutAction;
  /** Whether the browser's own handling of the key is cancelled. */
  cancelDefault: boolean;
}

type KeyFacts = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

const CTRL_LETTERS: Record<string, ShortcutAction> = {
  c: 'copy', x: 'cut', v: 'paste', a: 'selectAll', z: 'undo', r: 'refresh', t: 'newTab', w: 'closeTab',
};

/** The Latin letter of a key: the typed one when it is Latin, else the physical key's. */
export function latinLetter(event: Pick<KeyboardEvent, 'key' | 'code'>): string | null {
  if (/^[a-z]$/i.test(event.key)) return event.key.toLowerCase();
  const physical = /^Key([A-Z])$/.exec(event.code);
  return physical ? physical[1].toLowerCase() : null;
}

export function shortcutFor(event: KeyFacts): Shortcut | null {
  const ctrl = event.ctrlKey || event.metaKey;
  if (ctrl && !event.shiftKey) {
    const letter = latinLetter(event);
    const action = letter ? CTRL_LETTERS[letter] : undefined;
    if (action) return { action, cancelDefault: true };
  }
  switch (event.key) {
    case 'Delete':
      return { action: event.shiftKey ? 'deleteForever' : 'delete', cancelDefault: false };
    case 'F5':
      return { action: 'refresh', cancelDefault: true };
    case 'Backspace':
      return { action: 'back', cancelDefault: false };
  }
  if (event.altKey) {
    if (event.key === 'ArrowLeft') return { action: 'back', cancelDefault: false };
    if (event.key === 'ArrowRight') return { action: 'forward', cancelDefault: false };
    if (event.key === 'ArrowUp') return { action: 'up', cancelDefault: false };
  }
  return null;
}
