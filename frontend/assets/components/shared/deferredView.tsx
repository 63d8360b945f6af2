// Views the window's first frame does not draw (the settings page, dialogs, menus, the preview)
// live in chunks of their own, so that the page parses and runs less before its first rows. Each
// is loaded when first drawn, or ahead of that: those the stored state draws at once before the
// first frame, the rest once the start has been drawn.
import { createElement, lazy, Suspense, useRef, type ComponentType, type ReactElement } from 'react';
import type { AppStore } from '../../store';

/** A view drawn from its own chunk; `load` fetches the chunk ahead of drawing. */
export interface DeferredView<Props> {
  (props: Props): ReactElement;
  load(): Promise<void>;
}

interface Entry {
  load(): Promise<void>;
  drawnAtStart?: (state: AppStore) => boolean;
}

const views: Entry[] = [];

/**
 * A view of the component that `load` answers; `drawnAtStart` says, of the stored state the
 * window starts with, whether the first frame draws the view.
 */
export function deferredView<Props extends object>(
  load: () => Promise<ComponentType<Props>>,
  drawnAtStart?: (state: AppStore) => boolean,
): DeferredView<Props> {
  let loaded: ComponentType<Props> | null = null;
  let loading: Promise<ComponentType<Props>> | null = null;
  const loadOnce = () =>
    (loading ??= load().then(
      (component) => (loaded = component),
      (error: unknown) => {
        // A later drawing tries again (and, failing, reaches the crash screen).
        loading = null;
        throw error;
      },
    ));
  // Takes the props of the component it stands for: TypeScript cannot see that of a generic one.
  const Lazy = lazy(() => loadOnce().then((component) => ({ default: component }))) as unknown as ComponentType<Props>;

  function View(props: Props) {
    // Chosen once per drawing of the view: a component that changed under it would be drawn anew.
    const Shown = useRef(loaded ?? Lazy).current;
    // Until its chunk is in, the view draws nothing: no placeholder flashes in its place.
    return <Suspense fallback={null}>{createElement(Shown, props)}</Suspense>;
  }
  View.load = () => loadOnce().then(() => undefined);
  views.push({ load: View.load, drawnAtStart });
  return View;
}

/** Loads every deferred view that the first frame of `state` draws. */
export function loadViewsDrawnAtStart(state: AppStore): Promise<void> {
  return Promise.all(views.filter((view) => view.drawnAtStart?.(state)).map((view) => view.load())).then(() => undefined);
}

/** Loads every deferred view, so that none waits for its chunk when first drawn. */
export function loadDeferredViews(): Promise<void> {
  return Promise.all(views.map((view) => view.load())).then(() => undefined);
}
