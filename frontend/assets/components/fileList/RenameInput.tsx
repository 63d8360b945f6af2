import { useEffect, useRef, type KeyboardEvent } from 'react';
import { withoutExtension } from '../../lib/paths';
import type { FileEntry } from '../../lib/records';

const FOCUS_DELAY_MS = 10;

export interface RenameInputProps {
  entry: FileEntry;
  /** Called once, with the new name or null when nothing is to be renamed. */
  onDone: (newName: string | null) => void;
}

/** The in-place name editor of one item. */
export function RenameInput({ entry, onDone }: RenameInputProps) {
  const input = useRef<HTMLInputElement>(null);
  const finished = useRef(false);

  // Once per item: a listing read again while the name is typed brings a new but equal entry,
  // which must not select the text anew (the next key would replace what was typed).
  const { path, name, is_dir: isFolder } = entry;
  useEffect(() => {
    const timer = setTimeout(() => {
      const field = input.current;
      if (!field) return;
      field.focus();
      const base = isFolder ? name : withoutExtension(name);
      field.setSelectionRange(0, base.length);
    }, FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [path, name, isFolder]);

  const finish = (commit: boolean) => {
    if (finished.current) return;
    finished.current = true;
    // The untouched text is no rename, also where the name has blanks at its ends.
    const typed = input.current?.value ?? '';
    const text = typed.trim();
    onDone(commit && text !== '' && typed !== entry.name && text !== entry.name ? text : null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    event.stopPropagation();
    if (event.key === 'Enter') finish(true);
    else if (event.key === 'Escape') finish(false);
  };

  return (
    <input
      ref={input}
      className="file-name-input"
      defaultValue={entry.name}
      onKeyDown={onKeyDown}
      onBlur={() => finish(true)}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
      onMouseDown={(event) => event.stopPropagation()}
    />
  );
}
