import { useEffect, useState } from 'react';
import type { FileEntry } from '../../lib/records';
import { PropertiesDialog } from './PropertiesDialog';

/** Shows the properties of the entry the last "show-properties" event named, until closed. */
export function PropertiesHost() {
  const [entry, setEntry] = useState<FileEntry | null>(null);
  useEffect(() => {
    const onShow = (event: Event) => setEntry((event as CustomEvent<FileEntry>).detail ?? null);
    window.addEventListener('show-properties', onShow);
    return () => window.removeEventListener('show-properties', onShow);
  }, []);
  return entry ? <PropertiesDialog key={entry.path} entry={entry} onClose={() => setEntry(null)} /> : null;
}
