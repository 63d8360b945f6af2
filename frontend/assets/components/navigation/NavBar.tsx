import { useEffect, useRef, useState } from 'react';
import { ArrowLeft, ArrowRight, ArrowUp, Copy, RefreshCw, SlidersHorizontal } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectSearchQuery } from '../../store/selectionSlice';
import { selectActiveTab } from '../../store/tabsSlice';
import { SETTINGS_PATH } from '../../store/defaults';
import { Breadcrumb } from './Breadcrumb';
import { ClosedTabsMenu } from './ClosedTabsMenu';
import { SearchBox } from './SearchBox';
import { anyFilterField, breadcrumbOf, buildSearchFilters, emptyFilterFields, filtersSet, type FilterFields } from './navLogic';
import { deferredView } from '../shared/deferredView';
import { tooltip } from '../shared/tooltip';

const SearchFilterPanel = deferredView(() => import('./SearchFilterPanel').then((module) => module.SearchFilterPanel));

/** The row under the tab strip: history buttons, the address and the search of the active tab. */
export function NavBar() {
  const t = useTranslator();
  const tab = useAppStore(selectActiveTab);
  const searchQuery = useAppStore(selectSearchQuery);
  const store = useAppStore.getState;
  // The search text and the filters belong to the bar and stay across tab switches.
  const [text, setText] = useState('');
  const [fields, setFields] = useState<FilterFields>(emptyFilterFields);
  const [panelOpen, setPanelOpen] = useState(false);

  // A search that ends in the tab it ran in (a folder opened or revealed from its results) takes
  // its text along, so that no query stands over a plain folder. Read at each change of the
  // query only: a tab switch also ends the search, and there the text stays.
  const tabId = tab?.id ?? null;
  const searchedIn = useRef<string | null>(null);
  useEffect(() => {
    if (searchQuery !== '') searchedIn.current = tabId;
    else if (searchedIn.current !== null) {
      if (searchedIn.current === tabId) setText('');
      searchedIn.current = null;
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- at a change of the query only, as said above
  }, [searchQuery]);

  const path = tab?.path ?? '';
  // The settings page is no folder: there is nothing to search in.
  const onSettings = path === SETTINGS_PATH;
  const crumbs = breadcrumbOf(path, t('cloud.googleDrive'), tab?.title ?? '');
  const lastCrumb = crumbs.length > 0 ? crumbs[crumbs.length - 1].name : '';

  const search = (clearWhenEmpty: boolean) => {
    const filters = buildSearchFilters(fields);
    if (!clearWhenEmpty || text.trim() !== '' || filtersSet(filters)) void store().searchFiles(text, filters);
    else store().clearSearch();
  };

  const clearAll = () => {
    setText('');
    setFields(emptyFilterFields());
    store().clearSearch();
  };

  const filterButton = ['nav-btn', panelOpen && 'active', anyFilterField(fields) && 'has-filters'].filter(Boolean).join(' ');
  return (
    <>
      <div className="nav-bar">
        <button type="button" className="nav-btn" {...tooltip(t('nav.back'))} disabled={!tab || tab.historyIndex <= 0} onClick={() => store().goBack()}>
          <ArrowLeft size={16} />
        </button>
        <button
          type="button"
          className="nav-btn"
          {...tooltip(t('nav.forward'))}
          disabled={!tab || tab.historyIndex >= tab.history.length - 1}
          onClick={() => store().goForward()}
        >
          <ArrowRight size={16} />
        </button>
        <button type="button" className="nav-btn" {...tooltip(t('nav.up'))} onClick={() => void store().goUp()}>
          <ArrowUp size={16} />
        </button>
        <button type="button" className="nav-btn" {...tooltip(t('nav.refresh'))} onClick={() => store().refresh()}>
          <RefreshCw size={16} />
        </button>
        <ClosedTabsMenu />
        <Breadcrumb path={path} title={tab?.title ?? ''} />
        <button type="button" className="nav-btn" {...tooltip(t('nav.copyPath'))} onClick={() => void store().copyPath()}>
          <Copy size={16} />
        </button>
        <SearchBox
          text={text}
          placeholder={onSettings ? '' : `${t('nav.searchIn')} ${lastCrumb}`}
          showClear={text !== '' || searchQuery !== ''}
          disabled={onSettings}
          onText={setText}
          onSubmit={() => search(true)}
          onClear={clearAll}
        />
        <button
          type="button"
          className={filterButton}
          {...tooltip(t('search.filters'))}
          disabled={onSettings}
          onClick={() => setPanelOpen(!panelOpen)}
        >
          <SlidersHorizontal size={16} />
        </button>
      </div>
      {panelOpen && !onSettings && (
        <SearchFilterPanel fields={fields} onChange={setFields} onApply={() => search(false)} onClear={() => setFields(emptyFilterFields())} />
      )}
    </>
  );
}
