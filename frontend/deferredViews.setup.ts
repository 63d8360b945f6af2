// The page's tests see every view of a chunk of its own loaded, as a page is once its start is
// drawn; the loading itself is tested in deferredView.test.tsx on views of its own.
import { loadDeferredViews } from './assets/components/shared/deferredView';

// Before each file's tests, once its imports have declared their views.
beforeAll(loadDeferredViews);
