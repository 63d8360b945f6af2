import { useState } from 'react';
import { useDetachedHandOver } from '../app/useDetachedHandOver';
import { useFolderWatch } from '../app/useFolderWatch';
import { useGlobalShortcuts } from '../app/useGlobalShortcuts';
import { useMainWindowDuties } from '../app/useMainWindowDuties';
import { useResizeDrag } from '../app/useResizeDrag';
import { useStartAndTheme } from '../app/useStartAndTheme';
import { useWindowBehaviour } from '../app/useWindowBehaviour';
import { useAppStore } from '../store';
import { ConflictDialog } from './dialogs/ConflictDialog';
import { ContextMenu } from './contextMenu/ContextMenu';
import { DeleteForeverDialog } from './dialogs/DeleteForeverDialog';
import { FileView } from './fileList/FileView';
import { NavBar } from './navigation/NavBar';
import { OnboardingHost } from './onboarding/OnboardingHost';
import { PreviewPanel } from './preview/PreviewPanel';
import { PropertiesHost } from './dialogs/PropertiesHost';
import { SecondPane } from './secondPane/SecondPane';
import { Sidebar } from './sidebar/Sidebar';
import { StatusBar } from './statusBar/StatusBar';
import { TabBar } from './tabs/TabBar';
import { Toast } from './dialogs/Toast';
import { Toolbar } from './toolbar/Toolbar';

/** The window: bars, the body with its panels, the status bar and the overlays. */
export function App() {
  const loading = useAppStore((state) => state.loading);
  const sidebarCollapsed = useAppStore((state) => state.sidebarCollapsed);
  const sidebarWidth = useAppStore((state) => state.sidebarWidth);
  const previewWidth = useAppStore((state) => state.previewWidth);
  const showPreview = useAppStore((state) => state.showPreview);
  const dualPane = useAppStore((state) => state.dualPane);
  const hasContextMenu = useAppStore((state) => state.contextMenu !== null);
  const [deleteForever, setDeleteForever] = useState(false);
  const resize = useResizeDrag();

  useStartAndTheme();
  useMainWindowDuties();
  useDetachedHandOver();
  useWindowBehaviour();
  useFolderWatch();
  useGlobalShortcuts(() => setDeleteForever(true));

  const handle = (drag: 'sidebar' | 'preview') => (
    <div
      className={`resize-handle${resize.dragging === drag ? ' dragging' : ''}`}
      data-resize={drag}
      onMouseDown={(event) => resize.start(drag, event)}
    />
  );

  return (
    <div className="app" data-testid="app">
      <TabBar />
      <NavBar />
      <Toolbar />
      {loading && <div className="loading-bar" />}
      <div className="app-body">
        {!sidebarCollapsed && (
          <>
            <Sidebar style={{ width: sidebarWidth }} />
            {handle('sidebar')}
          </>
        )}
        <div className="main-content">
          <FileView />
        </div>
        {dualPane && <SecondPane />}
        {showPreview && (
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
