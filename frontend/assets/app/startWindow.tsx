// The window's start: the stored session is asked for before anything is drawn, and the window
// is drawn once it is applied. A first frame of the defaults would be laid out and painted only to
// be redrawn at once, and while the page did that the answers the first rows wait for stood in line.
import { createRoot, type Root } from 'react-dom/client';
import { App } from './App';
import { CrashScreen } from './CrashScreen';
import { loadViewsDrawnAtStart } from '../components/shared/deferredView';
import { useAppStore } from '../store';
import { applyTheme } from '../theme/apply_theme';

/** Starts the window in `host`; resolves with its root once the first drawing is under way. */
export async function startWindow(host: HTMLElement): Promise<Root> {
  const root = createRoot(host);
  await useAppStore.getState().init();
  // The fonts of the first layout are looked up for the document's language: set now, it is not
  // a second round of them for another language when the language's effect runs.
  document.documentElement.lang = useAppStore.getState().language;
  // So are its colours: applied once drawn, they restyled the whole document before its first
  // rows could be laid out.
  applyTheme(useAppStore.getState().theme);
  // A view in a chunk of its own that the first frame draws is in before it: drawn later, the
  // frame would show the room it takes empty. A chunk that fails to load is tried again as the
  // view is drawn, whose failure the crash screen shows; the rest of the window is drawn still.
  await loadViewsDrawnAtStart(useAppStore.getState()).catch(() => undefined);
  root.render(
    <CrashScreen>
      <App />
    </CrashScreen>,
  );
  return root;
}
