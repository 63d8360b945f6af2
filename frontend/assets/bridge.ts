// The page's only door to the program: named commands and events through the shell's
// injected `window.__shell`. `backend.ts` gives every command and event its types over the
// untyped calls here, and the rest of the page calls through it.

export type Unlisten = () => void;

interface ShellBridge {
  /** The label of the window this page runs in ("main", "detached-…"). */
  label?: string;
  /**
   * With `take`, an answer that is an array is handed to it as it arrives, the elements of one
   * piece at a time; it resolves with true once all are taken, or false once `take` returned
   * false, which leaves the rest unread.
   */
  invoke(name: string, args?: Record<string, unknown>, take?: (elements: unknown[]) => boolean): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  /** Registers a callback the shell may call later; its id goes to one command. */
  channel?(handler: (payload: unknown) => void): number;
  closeChannel?(id: number): void;
}

declare global {
  interface Window {
    __shell?: ShellBridge;
  }
}

function bridge(): ShellBridge {
  const shell = window.__shell;
  if (!shell) throw new Error('The shell bridge is not available');
  return shell;
}

/** Calls a program command; rejects with the command's error text. */
export function invokeCommand<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(name, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(String(error instanceof Error ? error.message : error));
  }
}

/**
 * Calls a program command whose answer is an array, handing `take` its elements a piece at a
 * time as they arrive; resolves with false when `take` stopped it by returning false, which
 * leaves the rest of the answer unread.
 */
export function invokeCommandInPieces<Element>(
  name: string,
  args: Record<string, unknown>,
  take: (elements: Element[]) => boolean,
): Promise<boolean> {
  try {
    return bridge().invoke(name, args, take as (elements: unknown[]) => boolean) as Promise<boolean>;
  } catch (error) {
    return Promise.reject(String(error instanceof Error ? error.message : error));
  }
}

/** Subscribes to an event sent to all windows; resolves with the function that ends it. */
export function listenEvent<T>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  try {
    return bridge().listen(event, (payload) => handler(payload as T));
  } catch (error) {
    return Promise.reject(String(error instanceof Error ? error.message : error));
  }
}

/** A callback that one command answers through later, as often as it has something to say. */
export interface Channel {
  /** What the command is given to name the callback. */
  id: number;
  /** Stops the callback; a message still under way is dropped. */
  close(): void;
}

/** Opens a channel whose messages go to `handler`; throws when the shell has no channels. */
export function openChannel<T>(handler: (payload: T) => void): Channel {
  const shell = bridge();
  if (!shell.channel || !shell.closeChannel) throw new Error('The shell bridge has no channels');
  const id = shell.channel((payload) => handler(payload as T));
  return { id, close: () => shell.closeChannel?.(id) };
}

/** The label of this page's window; "main" when the shell does not say. */
export function windowLabel(): string {
  return window.__shell?.label ?? 'main';
}
