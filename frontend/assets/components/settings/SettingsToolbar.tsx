import {
  AppWindow, ArrowUpNarrowWide, Bookmark, Columns2, Eye, Filter, FolderPlus, FolderSearch, Info, LayoutGrid, Link2,
  PanelLeft, PanelRight, RefreshCw, Scissors, Star, type LucideIcon,
} from 'lucide-react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectContextMenuConfig, selectCreateOrder, selectToolbarConfig } from '../../store/configSlice';
import { SectionTitle, SettingRow, Toggle, ToggleRow } from './SettingsRows';
import { contextEntryOn, defaultNameSuffix, flipContextEntry, swapEntries } from './settingsLogic';
import { CREATE_ICONS } from '../toolbar/ToolbarMenus';
import { CREATE_ITEMS, labelText, type CreateItem } from '../toolbar/toolbarLogic';

const TOOLBAR_ITEMS: readonly [string, string, LucideIcon][] = [
  ['create', 'toolbarCfg.create', FolderPlus],
  ['clipboard', 'toolbarCfg.clipboard', Scissors],
  ['sort', 'toolbarCfg.sort', ArrowUpNarrowWide],
  ['view', 'toolbarCfg.view', LayoutGrid],
  ['filter', 'toolbarCfg.filter', Filter],
  ['bookmark', 'toolbarCfg.bookmark', Bookmark],
  ['dualPane', 'toolbarCfg.dualPane', Columns2],
  ['preview', 'toolbarCfg.preview', PanelRight],
  ['hidden', 'toolbarCfg.hidden', Eye],
  ['sidebar', 'toolbarCfg.sidebar', PanelLeft],
];

const CONTEXT_ENTRIES: readonly [string, string, LucideIcon][] = [
  ['openWith', 'ctx.openWith', AppWindow],
  ['revealLocation', 'ctx.revealLocation', FolderSearch],
  ['bookmark', 'ctx.bookmark', Star],
  ['preview', 'ctx.preview', PanelRight],
  ['properties', 'ctx.properties', Info],
  ['copyPath', 'ctx.copyPath', Link2],
  ['refresh', 'nav.refresh', RefreshCw],
];

const SECTION_GAP = 22;
const SUFFIX = { fontSize: 11, opacity: 0.4 } as const;
const CONTROLS = { display: 'flex', alignItems: 'center', gap: 6 } as const;

function CreateItemRow({ item, order, t }: { item: CreateItem; order: string[]; t: (key: string) => string }) {
  const store = useAppStore.getState;
  const isFolder = item.id === 'folder';
  const position = order.indexOf(item.id);
  const on = position !== -1;
  const move = (other: number) => store().setCreateOrder(swapEntries(order, position, other));
  return (
    <SettingRow
      glyph={CREATE_ICONS[item.icon]}
      label={
        <>
          {labelText(item.name, t)} <span style={SUFFIX}>{defaultNameSuffix(item.defaultName)}</span>
        </>
      }
      style={isFolder ? { opacity: 0.7 } : undefined}
      control={
        <div style={CONTROLS} data-create-item={item.id}>
          {on && !isFolder && (
            <>
              <button
                type="button"
                className="settings-mini-btn"
                title="↑"
                disabled={position === 0}
                onClick={() => move(position - 1)}
              >
                ↑
              </button>
              <button
                type="button"
                className="settings-mini-btn"
                title="↓"
                disabled={position === order.length - 1}
                onClick={() => move(position + 1)}
              >
                ↓
              </button>
            </>
          )}
          <div onClick={() => store().toggleCreateOption(item.id)}>
            <Toggle on={on} style={isFolder ? { cursor: 'default' } : undefined} />
          </div>
        </div>
      }
    />
  );
}

/** Which toolbar buttons show, what the create menu offers and in which order, and the context menu's entries. */
export function SettingsToolbar() {
  const t = useTranslator();
  const store = useAppStore.getState;
  const toolbarConfig = useAppStore(selectToolbarConfig);
  const createOrder = useAppStore(selectCreateOrder);
  const contextMenuConfig = useAppStore(selectContextMenuConfig);

  return (
    <>
      <SectionTitle first>{t('settings.toolbarItems')}</SectionTitle>
      <div className="settings-row-desc" style={{ marginBottom: 12 }}>
        {t('settings.toolbarDesc')}
      </div>
      {TOOLBAR_ITEMS.map(([key, labelKey, Glyph]) => (
        <ToggleRow
          key={key}
          glyph={<Glyph size={16} />}
          label={t(labelKey)}
          on={toolbarConfig[key] === true}
          onFlip={() => store().setToolbarConfig(key, !toolbarConfig[key])}
        />
      ))}

      <SectionTitle gap={SECTION_GAP}>{t('settings.createMenu')}</SectionTitle>
      <div className="settings-row-desc">{t('settings.createMenuDesc')}</div>
      {CREATE_ITEMS.map((item) => (
        <CreateItemRow key={item.id} item={item} order={createOrder} t={t} />
      ))}

      <SectionTitle gap={SECTION_GAP}>{t('settings.contextMenu')}</SectionTitle>
      <div className="settings-row-desc">{t('settings.contextMenuDesc')}</div>
      {CONTEXT_ENTRIES.map(([id, labelKey, Glyph]) => (
        <ToggleRow
          key={id}
          glyph={<Glyph size={16} />}
          label={t(labelKey)}
          on={contextEntryOn(contextMenuConfig, id)}
          onFlip={() => store().setContextMenuConfig(flipContextEntry(contextMenuConfig, id))}
        />
      ))}
    </>
  );
}
