import { useEffect, useState } from 'react';
import { useTranslator } from '../../i18n';
import { FileIcon } from '../../icons/FileIcon';
import { describeFileType } from '../../lib/fileTypes';
import { formatSize } from '../../lib/formatSize';
import { shownText } from '../../lib/nameText';
import type { FileEntry } from '../../lib/records';
import { folderSize } from '../../store/itemContent';
import { DialogFrame } from './DialogFrame';

const UNKNOWN = '—';

/** A folder's total size, asked once per path; null while unknown. */
function useFolderSize(entry: FileEntry) {
  const [size, setSize] = useState<{ path: string; bytes: number | null; computing: boolean }>({
    path: '',
    bytes: null,
    computing: false,
  });
  useEffect(() => {
    if (!entry.is_dir) return;
    let live = true;
    setSize({ path: entry.path, bytes: null, computing: true });
    folderSize(entry.path).then(
      (bytes) => live && setSize({ path: entry.path, bytes, computing: false }),
      () => live && setSize({ path: entry.path, bytes: null, computing: false }),
    );
    return () => {
      live = false;
    };
  }, [entry.is_dir, entry.path]);
  return size.path === entry.path ? size : { bytes: null, computing: entry.is_dir };
}

/** The properties of one item of the list, with a folder's total size. */
export function PropertiesDialog({ entry, onClose }: { entry: FileEntry; onClose: () => void }) {
  const t = useTranslator();
  const folderSize = useFolderSize(entry);

  let sizeText: string;
  if (!entry.is_dir) sizeText = formatSize(entry.size);
  else if (folderSize.computing) sizeText = t('status.calculating');
  else sizeText = folderSize.bytes === null ? UNKNOWN : formatSize(folderSize.bytes);

  const attributes = [
    entry.readonly && t('prop.readonly'),
    entry.is_hidden && t('prop.hidden'),
    entry.is_symlink && t('prop.symlink'),
  ].filter(Boolean);

  const rows: [string, string][] = [
    ['prop.type', entry.is_dir ? t('file.folder') : describeFileType(entry.extension)],
    ['prop.location', entry.path],
    ['prop.size', sizeText],
    ['prop.modified', entry.modified || UNKNOWN],
    ['prop.created', entry.created || UNKNOWN],
  ];

  return (
    <DialogFrame onDismiss={onClose} className="properties-dialog" testId="properties-dialog">
      <div className="properties-head">
        <FileIcon file={entry} size={40} />
        <div className="properties-name">{shownText(entry.name)}</div>
      </div>
      <div className="properties-rows">
        {rows.map(([label, value]) => (
          <div key={label} className="properties-row" data-row={label}>
            <span className="properties-label">{t(label)}</span>
            <span className="properties-value" title={shownText(value)}>
              {shownText(value)}
            </span>
          </div>
        ))}
        {attributes.length > 0 && (
          <div className="properties-row" data-row="prop.attributes">
            <span className="properties-label">{t('prop.attributes')}</span>
            <span className="properties-value">{attributes.join(', ')}</span>
          </div>
        )}
      </div>
      <div className="dialog-actions">
        <button type="button" className="dialog-btn primary" autoFocus onClick={onClose}>
          {t('common.ok')}
        </button>
      </div>
    </DialogFrame>
  );
}
