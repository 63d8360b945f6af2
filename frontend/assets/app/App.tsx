import { useState } from 'react';
import { useFolderWatch } from './useFolderWatch';
import { useGlobalShortcuts } from './useGlobalShortcuts';
import { useMainWindowDuties } from './useMainWindowDuties';
import { useResizeDrag } from './useResizeDrag';
import { useStartAndTheme } from './useStartAndTheme';
import { useViewsLoadedAfterStart } from './useViewsLoadedAfterStart';
import { useWindowBehaviour } from './useWindowBehaviour';
import { useAppStore } from '../store';
import {
  selectContextMenuOpen,
  selectDualPane,
  selectPreviewWidth,
  selectShowPreview,
  selectSidebarCollapsed,
  selectSidebarWidth,
} from '../store/configSlice';
import { selectLoading } from '../store/listingSlice';
import { selectStarted } from '../store/sessionSlice';
import { selectOnSettingsPage } from '../store/tabsSlice';
import { ConflictDialog } from '../components/dialogs/ConflictDialog';
import { FileView } from '../components/fileList/FileView';
import { NavBar } from '../components/navigation/NavBar';
import { OnboardingHost } from '../components/onboarding/OnboardingHost';
import { PropertiesHost } from '../components/dialogs/PropertiesHost';
import { deferredView } from '../components/shared/deferredView';
import { Sidebar } from '../components/sidebar/Sidebar';
import { StatusBar } from '../components/statusBar/StatusBar';
import { TabBar } from '../components/tabs/TabBar';
import { Toast } from '../components/dialogs/Toast';
import { Toolbar } from '../components/toolbar/Toolbar';

const ContextMenu = deferredView(() => import('../components/contextMenu/ContextMenu').then((module) => module.ContextMenu));
const DeleteForeverDialog = deferredView(() =>
  import('../components/dialogs/DeleteForeverDialog').then((module) => module.DeleteForeverDialog),
);
const PreviewPanel = deferredView(
  () => import('../components/preview/PreviewPanel').then((module) => module.PreviewPanel),
  (state) => selectShowPreview(state) && !selectOnSettingsPage(state),
);
const SecondPane = deferredView(
  () => import('../components/secondPane/SecondPane').then((module) => module.SecondPane),
  (state) => selectDualPane(state) && !selectOnSettingsPage(state),
);

/** The window: bars, the body with its panels, the status bar and the overlays. */
export function App() {
  const loading = useAppStore(selectLoading);
  const sidebarCollapsed = useAppStore(selectSidebarCollapsed);
  const sidebarWidth = useAppStore(selectSidebarWidth);
  const previewWidth = useAppStore(selectPreviewWidth);
  const showPreview = useAppStore(selectShowPreview);
  const dualPane = useAppStore(selectDualPane);
  // The settings page takes the room of the folder panels: they return with a folder tab.
  const onSettings = useAppStore(selectOnSettingsPage);
  const hasContextMenu = useAppStore(selectContextMenuOpen);
  const started = useAppStore(selectStarted);
  const [deleteForever, setDeleteForever] = useState(false);
  const resize = useResizeDrag();

  useStartAndTheme();
  useMainWindowDuties();
  useWindowBehaviour();
  useFolderWatch();
  useGlobalShortcuts(() => setDeleteForever(true));
  useViewsLoadedAfterStart(started, loading);

  const handle = (drag: 'sidebar' | 'preview') => (
    <div
      className={`resize-handle${resize.dragging === drag ? ' dragging' : ''}`}
      data-resize={drag}
      onMouseDown={(event) => resize.start(drag, event)}
    />
  );

  return (
    // Marked once the start has run: what is drawn from the first state of the window (the welcome
    // dialog, say) is drawn together with the mark.
    <div className="app" data-testid="app" data-started={started || undefined}>
      <TabBar />
      <NavBar />
      <Toolbar />
      {loading && <div className="loading-bar" />}
      <div className={onSettings ? 'app-body on-settings' : 'app-body'}>
        {!sidebarCollapsed && (
          <>
            <Sidebar style={{ width: sidebarWidth }} />
            {handle('sidebar')}
          </>
        )}
        <div className="main-content">
          <FileView />
        </div>
        {dualPane && !onSettings && <SecondPane />}
        {showPreview && !onSettings && (
          <>
            {handle('preview')}
            <PreviewPanel style={{ width: previewWidth }} />
          </>
        )}
      </div>
      <StatusBar />
      {hasContextMenu && <ContextMenu />}
      <Toast />
      <ConflictDialog />
      <PropertiesHost />
      {deleteForever && <DeleteForeverDialog onClose={() => setDeleteForever(false)} />}
      <OnboardingHost />
    </div>
  );
}
