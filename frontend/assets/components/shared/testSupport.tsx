// Helpers for the views' tests, on top of the store's (the scripted shell behind the real
// bridge): a fresh window store, mounting with act, and events.
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { useAppStore, type AppStore } from '../../store';
import { defaultTab } from '../../store/defaults';
import { createSessionSlice } from '../../store/sessionSlice';
import { fileEntry, removeShell } from '../../store/testSupport';
import type { TabEntry } from '../../store/types';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const pristine = useAppStore.getState();

/** Puts the window's store back to its first state, ready to save, with `change` on top. */
export function resetStore(change: Partial<AppStore> = {}) {
  useAppStore.setState({ ...pristine, _sessionLoaded: true, initialized: true, ...change }, true);
}

/** Store fields for a window with these tabs (named T1, T2, … at /t1, /t2, … unless given), the first active. */
export function withTabs(tabs: Partial<TabEntry>[]): Partial<AppStore> {
  const entries = tabs.map((tab, i) => ({ ...defaultTab(), id: `tab-${i + 1}`, title: `T${i + 1}`, path: `/t${i + 1}`, ...tab }));
  return { tabs: entries, activeTabId: entries[0].id, tabCounter: entries.length };
}

/** A store that has not started yet, whose start action runs anew (it runs once per page). */
export function resetStoreBeforeStart() {
  // What the page before left listening ends, as a page taken down ends it.
  useAppStore.getState().stopListening();
  const { init, stopListening } = createSessionSlice(useAppStore.setState, useAppStore.getState);
  resetStore({ initialized: false, _sessionLoaded: false, init, stopListening });
}

/** The store with its active tab at `path` listing `files`. */
export function storeShowing(path: string, files = useAppStore.getState().files, change: Partial<AppStore> = {}) {
  const tab = pristine.tabs[0];
  resetStore({ tabs: [{ ...tab, path, history: [path], historyIndex: 0 }], activeTabId: tab.id, files, ...change });
}

const mounted = new Map<HTMLElement, Root>();

/** Mounts `node` into the document; `unmount` or `unmountAll` takes it away again. */
export async function mount(node: ReactNode): Promise<HTMLDivElement> {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  await act(async () => root.render(node));
  mounted.set(container, root);
  return container;
}

/** Draws `node` in place of what `container` shows, as a parent passing new props would. */
export function redraw(container: HTMLElement, node: ReactNode) {
  act(() => mounted.get(container)!.render(node));
}

export function unmount(container: HTMLElement) {
  const root = mounted.get(container);
  if (root) act(() => root.unmount());
  container.remove();
  mounted.delete(container);
}

/** Takes away everything mounted, and the scripted shell. */
export function unmountAll() {
  for (const container of [...mounted.keys()]) unmount(container);
  removeShell();
}

/** Types `text` into an input the way React notices. */
export function typeInto(input: HTMLInputElement, text: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Lets pending promise callbacks and timers of zero delay run inside act. */
export async function flush() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

export function mouse(element: EventTarget, type: string, init: MouseEventInit = {}) {
  act(() => {
    element.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...init }));
  });
}

export function key(target: EventTarget, init: KeyboardEventInit) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

export function files(count: number, folder = '/d'): ReturnType<typeof fileEntry>[] {
  return Array.from({ length: count }, (_, i) => fileEntry(`${folder}/file-${String(i).padStart(6, '0')}.txt`, { size: 10 }));
}

/** Gives elements matching `selector` a layout size, which jsdom does not compute. */
export function giveSize(selector: string, width: number, height: number) {
  const width0 = Object.getOwnPropertyDescriptor(Element.prototype, 'clientWidth')!;
  const height0 = Object.getOwnPropertyDescriptor(Element.prototype, 'clientHeight')!;
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', {
    configurable: true,
    get(this: HTMLElement) {
      return this.matches(selector) ? width : width0.get!.call(this);
    },
  });
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    configurable: true,
    get(this: HTMLElement) {
      return this.matches(selector) ? height : height0.get!.call(this);
    },
  });
  return () => {
    delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth;
    delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
  };
}
