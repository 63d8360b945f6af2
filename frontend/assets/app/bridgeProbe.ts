// The start-up calls that show the bridge works: each answer, or the error text that
// rejected it, kept per step so that one failing command does not hide the others.

export interface QuickAccessItem {
  name: string;
  path: string;
  icon: string;
}

export interface DriveInfo {
  name: string;
  path: string;
}

export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
  modified: string;
}

export type Outcome<T> = { ok: true; value: T } | { ok: false; error: string };

export interface ProbeReport {
  uncleanExit?: Outcome<boolean>; // asked in "main" only
  session: Outcome<string | null>;
  quickAccess: Outcome<QuickAccessItem[]>;
  folder: string | null;
  entries: Outcome<FileEntry[]>;
}

export type Invoke = <T>(name: string, args?: Record<string, unknown>) => Promise<T>;

async function settle<T>(call: Promise<T>): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await call };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

// The folder to list: the first quick-access folder, else the first drive.
async function firstFolder(invoke: Invoke, quickAccess: Outcome<QuickAccessItem[]>): Promise<string | null> {
  if (quickAccess.ok && quickAccess.value.length > 0) return quickAccess.value[0].path;
  const drives = await settle(invoke<DriveInfo[]>('get_drives'));
  return drives.ok && drives.value.length > 0 ? drives.value[0].path : null;
}

/** Runs the start-up calls of the window labelled `label` through `invoke`. */
export async function probeBridge(invoke: Invoke, label: string): Promise<ProbeReport> {
  const uncleanExit = label === 'main' ? await settle(invoke<boolean>('check_unclean_exit')) : undefined;
  const [session, quickAccess] = await Promise.all([
    settle(invoke<string | null>('load_session')),
    settle(invoke<QuickAccessItem[]>('get_quick_access')),
  ]);
  const folder = await firstFolder(invoke, quickAccess);
  const entries: Outcome<FileEntry[]> =
    folder === null
      ? { ok: false, error: 'No folder to list' }
      : await settle(invoke<FileEntry[]>('read_directory', { path: folder, showHidden: false }));
  return { uncleanExit, session, quickAccess, folder, entries };
}
