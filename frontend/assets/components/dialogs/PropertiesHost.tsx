import { useEffect, useState } from 'react';
import type { FileEntry } from '../../lib/records';
import { onWindowEvent } from '../../lib/windowEvents';
import { deferredView } from '../shared/deferredView';

const PropertiesDialog = deferredView(() => import('./PropertiesDialog').then((module) => module.PropertiesDialog));

/** Shows the properties of the entry the last "show-properties" event named, until closed. */
export function PropertiesHost() {
  const [entry, setEntry] = useState<FileEntry | null>(null);
  useEffect(() => onWindowEvent('show-properties', (shown) => setEntry(shown ?? null)), []);
  return entry ? <PropertiesDialog key={entry.path} entry={entry} onClose={() => setEntry(null)} /> : null;
}
