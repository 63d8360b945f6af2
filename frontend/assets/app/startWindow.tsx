// The window's start: the stored session is asked for before anything is drawn, and the window
// is drawn once it is applied and the first folder's entries are in. A first frame of the defaults,
// or of the folder still loading, would be laid out only to be laid out again at once, and while
// the page did that the answers the first rows wait for stood in line.
import { createRoot, type Root } from 'react-dom/client';
import { App } from './App';
import { CrashScreen } from './CrashScreen';
import { loadViewsDrawnAtStart } from '../components/shared/deferredView';
import { useAppStore } from '../store';
import { selectFiles, selectLoading } from '../store/listingSlice';
import { FIRST_LISTING_WAIT_MS } from '../store/sessionSlice';
import { applyTheme } from '../theme/apply_theme';

/** Whether the first folder has entries to show, or is not being read (read, failed, or none asked for). */
function firstListingIn(): boolean {
  const state = useAppStore.getState();
  return !selectLoading(state) || selectFiles(state).length > 0;
}

/** Resolves once the first folder's entries are in, or after `limitMs`. */
function firstListing(limitMs: number): Promise<void> {
  if (firstListingIn()) return Promise.resolve();
  return new Promise((done) => {
    const finish = () => {
      clearTimeout(timer);
      unsubscribe();
      done();
    };
    const timer = setTimeout(finish, limitMs);
    const unsubscribe = useAppStore.subscribe(() => {
      if (firstListingIn()) finish();
    });
  });
}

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
  await Promise.all([
    firstListing(FIRST_LISTING_WAIT_MS),
    loadViewsDrawnAtStart(useAppStore.getState()).catch(() => undefined),
  ]);
  root.render(
    <CrashScreen>
      <App />
    </CrashScreen>,
  );
  return root;
}
