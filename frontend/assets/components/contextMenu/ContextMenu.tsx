import {
  AppWindow, ClipboardPaste, Copy, ExternalLink, FileArchive, FilePlus, FolderPlus, FolderSearch, Info, Link2,
  PackageOpen, PanelRight, PenLine, RefreshCw, Scissors, SquarePlus, Star, Trash2, type LucideIcon,
} from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { useTranslator } from '../../i18n';
import type { FileEntry } from '../../lib/records';
import { sendWindowEvent } from '../../lib/windowEvents';
import { useAppStore, type AppStore } from '../../store';
import { selectContextMenu, selectContextMenuConfig } from '../../store/configSlice';
import { selectArchivers, selectClipboardEmpty } from '../../store/fileOpsSlice';
import { selectHasSelection } from '../../store/selectionSlice';
import { openWithChooser } from '../../store/systemOpen';
import { contextMenuEntries, contextMenuPosition, type MenuAction, type MenuIcon, type MenuSize } from './contextMenuEntries';
import { useEscapeFirst } from '../shared/useEscapeFirst';

const ICONS: Record<MenuIcon, LucideIcon> = {
  AppWindow, ClipboardPaste, Copy, ExternalLink, FileArchive, FilePlus, FolderPlus, FolderSearch, Info, Link2,
  PackageOpen, PanelRight, PenLine, RefreshCw, Scissors, SquarePlus, Star, Trash2,
};

function run(action: MenuAction, file: FileEntry | null, store: AppStore) {
  const needsFile = (work: (entry: FileEntry) => void) => file && work(file);
  switch (action) {
    case 'open': return needsFile((entry) => void store.openFile(entry));
    case 'openNewTab': return needsFile((entry) => store.openInNewTab(entry.path));
    case 'bookmark': return needsFile((entry) => store.addBookmark(entry.path, entry.name));
    case 'openWith': return needsFile((entry) => void openWithChooser(entry.path).catch(() => undefined));
    case 'reveal': return needsFile((entry) => void store.revealFile(entry));
    case 'cut': return store.cutToClipboard();
    case 'copy': return store.copyToClipboard();
    case 'paste': return void store.paste();
    case 'rename': return needsFile((entry) => sendWindowEvent('start-rename', entry));
    case 'delete': return void store.deleteSelected(true);
    case 'extract': return needsFile((entry) => void store.extractArchive(entry));
    case 'zip':
    case 'rar':
    case '7z': return void store.createArchive(action);
    case 'preview': return needsFile((entry) => store.togglePreview(entry));
    case 'properties': return needsFile((entry) => sendWindowEvent('show-properties', entry));
    case 'copyPath': return void store.copyPath();
    case 'refresh': return store.refresh();
    case 'newFolder': return sendWindowEvent('show-create-dialog', 'folder');
    case 'newFile': return sendWindowEvent('show-create-dialog', 'file');
    case 'cloudDownload': return needsFile((entry) => void store.googleDownload(entry.gdriveId ?? '', entry.name));
  }
}

/** The menu of the file list, for an item or for the empty area. */
export function ContextMenu() {
  const t = useTranslator();
  const request = useAppStore(selectContextMenu);
  const hasSelection = useAppStore(selectHasSelection);
  const clipboardEmpty = useAppStore(selectClipboardEmpty);
  const archivers = useAppStore(selectArchivers);
  const config = useAppStore(selectContextMenuConfig);
  const menu = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<MenuSize>({ width: 0, height: 0 });
  // The menu takes no focus, so the focus is still where the right click left it.
  useEscapeFirst(() => useAppStore.getState().hideContextMenu(), request !== null);
  // Measured before the browser paints, so a long menu never shows beyond the window's edge.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- after every drawing; set only when the size changed
  useLayoutEffect(() => {
    const element = menu.current;
    if (!element) return;
    const drawn = { width: element.offsetWidth, height: element.offsetHeight };
    setSize((old) => (old.width === drawn.width && old.height === drawn.height ? old : drawn));
  });
  if (!request) return null;

  const entries = contextMenuEntries({ file: request.file, hasSelection, clipboardEmpty, archivers, config });
  const position = contextMenuPosition(request.x, request.y, window.innerWidth, window.innerHeight, size);
  return (
    <div
      ref={menu}
      className="context-menu"
      style={position}
      data-testid="context-menu"
      onClick={(event) => event.stopPropagation()}
    >
      {entries.map((entry, index) => {
        if (entry.kind === 'divider') return <div key={`divider-${index}`} className="context-menu-divider" />;
        const Icon = ICONS[entry.icon];
        return (
          <div
            key={entry.action}
            className={`context-menu-item${entry.danger ? ' danger' : ''}${entry.disabled ? ' disabled' : ''}`}
            data-action={entry.action}
            onClick={() => {
              if (entry.disabled) return;
              const store = useAppStore.getState();
              run(entry.action, request.file, store);
              store.hideContextMenu();
            }}
          >
            <Icon size={14} />
            {t(entry.label)}
            {entry.shortcut && <span className="shortcut">{entry.shortcut}</span>}
          </div>
        );
      })}
    </div>
  );
}
