import { useState, type ReactNode } from 'react';
import {
  Database, FileArchive, FileCode, FileSpreadsheet, FileText, FolderPlus, FolderUp, Globe, Image, Layers, Minus, Music, Plus,
  Presentation, Settings, Terminal, Type, Video, X,
} from 'lucide-react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectCreateOrder } from '../../store/configSlice';
import {
  selectCustomFilters,
  selectFilter,
  selectFoldersFirst,
  selectGroupBy,
  selectIconSize,
  selectShowExtensions,
  selectSortAsc,
  selectSortBy,
} from '../../store/listingSlice';
import { IconSizeSlider } from './IconSizeSlider';
import {
  CUSTOM_FILTER_PREFIX, FILTER_ITEMS, GROUPINGS, SORT_FIELDS, VIEW_SIZES, createMenu, customFilterExtension, labelText,
  nearestViewSize, type CreateItem,
} from './toolbarLogic';

export const CREATE_ICONS: Record<CreateItem['icon'], ReactNode> = {
  folder: <FolderPlus size={14} />,
  text: <FileText size={14} />,
  sheet: <FileSpreadsheet size={14} />,
  slides: <Presentation size={14} />,
  image: <Image size={14} />,
  web: <Globe size={14} />,
  code: <FileCode size={14} />,
};

const FILTER_ICONS: Record<string, ReactNode> = {
  all: <Layers size={14} />, folders: <FolderPlus size={14} />, images: <Image size={14} />, video: <Video size={14} />,
  audio: <Music size={14} />, documents: <FileText size={14} />, archives: <FileArchive size={14} />, code: <FileCode size={14} />,
  executables: <Terminal size={14} />, fonts: <Type size={14} />, databases: <Database size={14} />, config: <Settings size={14} />,
};

/** A drop-down entry whose first column shows a mark when it is the current choice. */
function Choice({ mark, onClick, children }: { mark: string; onClick(): void; children: ReactNode }) {
  return (
    <div className="context-menu-item" onClick={onClick}>
      <span style={{ width: 18, flexShrink: 0 }}>{mark}</span>
      {children}
    </div>
  );
}

const check = (on: boolean) => (on ? '✓' : '');

export function CreateMenu({ onChoose }: { onChoose(item: CreateItem): void }) {
  const t = useTranslator();
  const createOrder = useAppStore(selectCreateOrder);
  const { items, dividerAfterFirst } = createMenu(createOrder);
  return (
    <div className="toolbar-dropdown">
      {items.map((item, i) => (
        <div key={item.id}>
          <div className="context-menu-item" data-create-id={item.id} onClick={() => onChoose(item)}>
            {CREATE_ICONS[item.icon]}
            {labelText(item.name, t)}
          </div>
          {i === 0 && dividerAfterFirst && <div className="context-menu-divider" />}
        </div>
      ))}
    </div>
  );
}

export function SortMenu() {
  const t = useTranslator();
  const sortBy = useAppStore(selectSortBy);
  const sortAsc = useAppStore(selectSortAsc);
  const foldersFirst = useAppStore(selectFoldersFirst);
  const groupBy = useAppStore(selectGroupBy);
  const store = useAppStore.getState;
  return (
    <div className="toolbar-dropdown">
      {SORT_FIELDS.map((field) => (
        <Choice key={field.key} mark={field.key === sortBy ? (sortAsc ? '↑' : '↓') : ''} onClick={() => store().setSortBy(field.key)}>
          {t(field.label)}
        </Choice>
      ))}
      <div className="context-menu-divider" />
      <Choice mark={check(foldersFirst)} onClick={() => store().toggleFoldersFirst()}>
        <FolderUp size={14} />
        {t('toolbarCfg.foldersFirst')}
      </Choice>
      <div className="context-menu-divider" />
      <div className="dropdown-section-label">{t('sort.grouping')}</div>
      {GROUPINGS.map((grouping) => (
        <Choice key={grouping.key} mark={check(grouping.key === groupBy)} onClick={() => store().setGroupBy(grouping.key)}>
          {t(grouping.label)}
        </Choice>
      ))}
    </div>
  );
}

export function ViewMenu() {
  const t = useTranslator();
  const iconSize = useAppStore(selectIconSize);
  const showExtensions = useAppStore(selectShowExtensions);
  const store = useAppStore.getState;
  const checked = nearestViewSize(iconSize);
  return (
    <div className="toolbar-dropdown">
      <div className="dropdown-slider-row">
        <Minus size={14} />
        <IconSizeSlider iconSize={iconSize} />
        <Plus size={14} />
      </div>
      <div className="context-menu-divider" />
      <Choice mark={check(showExtensions)} onClick={() => store().toggleShowExtensions()}>
        {t('toolbar.extensions')}
      </Choice>
      <div className="context-menu-divider" />
      {VIEW_SIZES.map((view) => (
        <Choice key={view.size} mark={check(view.size === checked)} onClick={() => store().setIconSize(view.size)}>
          {t(view.label)}
        </Choice>
      ))}
    </div>
  );
}

export function FilterMenu({ onDone }: { onDone(): void }) {
  const t = useTranslator();
  const filter = useAppStore(selectFilter);
  const customFilters = useAppStore(selectCustomFilters);
  const store = useAppStore.getState;
  const [typed, setTyped] = useState('');
  const choose = (value: string) => {
    store().setFilter(value);
    onDone();
  };
  return (
    <div className="toolbar-dropdown" style={{ maxHeight: 420, overflowY: 'auto' }}>
      {FILTER_ITEMS.map((item, i) => (
        <div key={item.key}>
          <Choice mark={check(item.key === filter)} onClick={() => choose(item.key)}>
            {FILTER_ICONS[item.key]}
            {t(item.label)}
          </Choice>
          {i === 0 && <div className="context-menu-divider" />}
        </div>
      ))}
      {customFilters.length > 0 && (
        <>
          <div className="context-menu-divider" />
          <div className="dropdown-section-label">{t('filter.custom')}</div>
          {customFilters.map((extension) => (
            <Choice key={extension} mark={check(filter === CUSTOM_FILTER_PREFIX + extension)} onClick={() => choose(CUSTOM_FILTER_PREFIX + extension)}>
              <span style={{ flex: 1 }}>.{extension}</span>
              <X
                size={12}
                data-remove-filter={extension}
                onClick={(event) => {
                  event.stopPropagation();
                  store().removeCustomFilter(extension);
                }}
              />
            </Choice>
          ))}
        </>
      )}
      <div className="context-menu-divider" />
      <form
        className="custom-filter-form"
        onSubmit={(event) => {
          event.preventDefault();
          const extension = customFilterExtension(typed);
          if (extension === '') return;
          store().addCustomFilter(extension);
          setTyped('');
        }}
      >
        <input className="custom-filter-input" placeholder={t('filter.addFormat')} value={typed} onChange={(e) => setTyped(e.target.value)} />
        <button type="submit" className="custom-filter-add">
          <Plus size={14} />
        </button>
      </form>
    </div>
  );
}
