// Helpers for the views' tests: a scripted shell behind the real bridge, a mounted component,
// and a fresh window store for each test.
import { act, type ReactElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { useAppStore } from '../../store';
import { defaultTab } from '../../store/defaults';
import type { Call, Handler } from '../../store/testSupport';
import type { TabEntry } from '../../store/types';

export type { Call, Handler } from '../../store/testSupport';
export { flush, key, mouse } from './testSupport';

const quiet: Record<string, Handler> = {
  save_session: () => null,
  save_bookmarks: () => null,
  read_directory: () => [],
};

/** Answers commands from `handlers` (a thrown value rejects the call) and records every call. */
export function scriptShell(handlers: Record<string, Handler> = {}): Call[] {
  const calls: Call[] = [];
  const table = { ...quiet, ...handlers };
  window.__shell = {
    label: 'main',
    invoke: async (name, args = {}) => {
      calls.push({ name, args });
      const handler = table[name];
      if (!handler) throw `Command ${name} not found`;
      return handler(args);
    },
    listen: () => Promise.resolve(() => undefined),
  };
  return calls;
}

export function namesOf(calls: Call[]): string[] {
  return calls.map((call) => call.name);
}

const initialState = useAppStore.getState();

/** Puts the window store back to its start, ready to save, with `tabs` when given. */
export function resetStore(tabs?: Partial<TabEntry>[]): void {
  useAppStore.setState(initialState, true);
  useAppStore.setState({ _sessionLoaded: true, initialized: true });
  if (tabs) {
    const entries = tabs.map((tab, i) => ({ ...defaultTab(), id: `tab-${i + 1}`, title: `T${i + 1}`, path: `/t${i + 1}`, ...tab }));
    useAppStore.setState({ tabs: entries, activeTabId: entries[0].id, tabCounter: entries.length });
  }
}

let root: Root | null = null;
let container: HTMLDivElement | null = null;

/** Mounts `element` into the document; `unmount` takes it away again. */
export async function mount(element: ReactElement): Promise<HTMLDivElement> {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root!.render(element));
  return container;
}

export function unmount(): void {
  if (root) act(() => root!.unmount());
  container?.remove();
  root = null;
  container = null;
  delete window.__shell;
}

/** Types `text` into an input the way React notices. */
export function typeInto(input: HTMLInputElement, text: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
