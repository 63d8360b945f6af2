import type { GoogleFile, GoogleTokens } from '../lib/records';
import { cloudEntry } from './cloudEntry';
import { callsOf, fileOp, gate, scriptShell, settle, storeAt, type Handler } from './testSupport';

const NOT_CONNECTED = 'Google Drive не подключён';
const EXPIRED = 'Google Drive: сессия истекла, подключитесь заново';

function quietConsole() {
  return vi.spyOn(console, 'error').mockImplementation(() => undefined);
}

afterEach(() => vi.restoreAllMocks());

function googleFile(change: Partial<GoogleFile> = {}): GoogleFile {
  return { id: 'f1', name: 'report.pdf', mime_type: 'application/pdf', size: '2048', modified_time: '2024-05-01T10:20:30.000Z', is_folder: false, ...change };
}

function tokens(access: string, refresh: string | null = 'r-new'): GoogleTokens {
  return { access_token: access, refresh_token: refresh, expires_in: 3599 };
}

/** A store whose active tab shows `path`, signed in with the given tokens. */
function signedInAt(path: string, accessToken = 'a-old', refreshToken: string | null = 'r-old') {
  const store = storeAt(path);
  store.setState({ googleDrive: { ...store.getState().googleDrive, connected: true, accessToken, refreshToken } });
  return store;
}

/** A drive that refuses every token but `valid` with "UNAUTHORIZED". */
function driveAccepting(valid: string, files: GoogleFile[] = [googleFile()]): Handler {
  return (args) => (args.accessToken === valid ? files : Promise.reject('UNAUTHORIZED'));
}

describe('cloud entries', () => {
  it.each([
    ['a folder', googleFile({ id: 'd1', name: 'Reports.2024', is_folder: true, mime_type: 'application/vnd.google-apps.folder', size: null }),
      { path: 'gdrive://d1', is_dir: true, extension: '', size: 0 }],
    ['a file keeps the case of its extension', googleFile({ name: 'archive.TAR.GZ' }), { path: 'gdrive://file/f1', extension: 'GZ', size: 2048 }],
    ['a name without a dot', googleFile({ name: 'README' }), { extension: '' }],
    ['a file without size or time', googleFile({ size: null, modified_time: null, mime_type: '' }), { size: 0, modified: '', modified_sort: '', mime_type: '' }],
  ])('builds %s', (_, file, expected) => {
    expect(cloudEntry(file)).toMatchObject({ gdriveId: file.id, gdriveMime: file.mime_type, readonly: true, is_hidden: false, created: '', ...expected });
  });

  it('shows only the date of the modification time and sorts by the whole of it', () => {
    expect(cloudEntry(googleFile())).toMatchObject({ modified: '2024-05-01', modified_sort: '2024-05-01T10:20:30.000Z' });
  });
});

describe('signing in and out', () => {
  it('restores stored tokens at start, an empty refresh token as none, and lists a cloud tab shown meanwhile', async () => {
    const calls = scriptShell({ google_get_tokens: () => tokens('a1', ''), google_list_files: () => [googleFile()] });
    const store = storeAt('gdrive://root');
    await store.getState().loadDirectory('gdrive://root');
    expect(store.getState().error).toBe(NOT_CONNECTED);
    await store.getState().googleInit();
    expect(store.getState().googleDrive).toMatchObject({ connected: true, accessToken: 'a1', refreshToken: null });
    expect(callsOf(calls, 'google_list_files')).toEqual([{ folderId: 'root', accessToken: 'a1' }]);
    expect(store.getState()).toMatchObject({ error: null, files: [expect.objectContaining({ name: 'report.pdf' })] });
  });

  it('stays signed out without stored tokens or when they cannot be read', async () => {
    const errors = quietConsole();
    for (const answer of [() => null, () => Promise.reject('Cannot parse tokens: x')]) {
      scriptShell({ google_get_tokens: answer });
      const store = storeAt('/home');
      await store.getState().googleInit();
      expect(store.getState().googleDrive.connected).toBe(false);
    }
    expect(errors).toHaveBeenCalledWith('Google Drive init error:', 'Cannot parse tokens: x');
  });

  it('signs in once at a time, then opens the drive root in the active tab', async () => {
    const signIn = gate<GoogleTokens>();
    const calls = scriptShell({ google_auth: () => signIn.promise, google_list_files: () => [] });
    const store = storeAt('/home');
    const first = store.getState().googleAuth();
    expect(store.getState().googleDrive).toMatchObject({ loading: true, error: null });
    await store.getState().googleAuth();
    signIn.resolve(tokens('a1', 'r1'));
    await first;
    expect(callsOf(calls, 'google_auth')).toHaveLength(1);
    expect(store.getState().googleDrive).toMatchObject({ connected: true, accessToken: 'a1', refreshToken: 'r1', loading: false, error: null });
    expect(store.getState().tabs[0].path).toBe('gdrive://root');
    expect(callsOf(calls, 'google_list_files')).toEqual([{ folderId: 'root', accessToken: 'a1' }]);
  });

  it('keeps a failed sign-in as the record error', async () => {
    const errors = quietConsole();
    scriptShell({ google_auth: () => Promise.reject('No request received') });
    const store = storeAt('/home');
    await store.getState().googleAuth();
    expect(store.getState().googleDrive).toMatchObject({ connected: false, loading: false, error: 'No request received' });
    expect(errors).toHaveBeenCalledWith('Google Auth error:', 'No request received');
    expect(store.getState().tabs[0].path).toBe('/home');
  });

  it('forgets the tokens even when the back end fails to delete them; the cloud tab then says so', async () => {
    const errors = quietConsole();
    const calls = scriptShell({ google_disconnect: () => Promise.reject('Cannot delete tokens: busy') });
    const store = signedInAt('gdrive://root');
    await store.getState().googleDisconnect();
    expect(store.getState().googleDrive).toMatchObject({ connected: false, accessToken: null, refreshToken: null });
    expect(errors).toHaveBeenCalledWith('Google disconnect error:', 'Cannot delete tokens: busy');
    store.getState().refresh();
    await settle();
    expect(store.getState().error).toBe(NOT_CONNECTED);
    expect(callsOf(calls, 'google_list_files')).toEqual([]);
  });
});

describe('listing a cloud folder', () => {
  it.each([
    ['a folder id after the prefix', 'gdrive://1AbC', { google_list_files: driveAccepting('a-old') }, null, 'a-old', 'r-old', [1, false]],
    ['a refused token renewed once', 'gdrive://root', { google_list_files: driveAccepting('a-new'), google_refresh_token: () => tokens('a-new') }, null, 'a-new', 'r-new', [2, true]],
    ['a renewal without a refresh token keeps the old one', 'gdrive://root',
      { google_list_files: driveAccepting('a-new'), google_refresh_token: () => tokens('a-new', null) }, null, 'a-new', 'r-old', [2, true]],
    ['a refused renewal', 'gdrive://root', { google_list_files: driveAccepting('none'), google_refresh_token: () => Promise.reject('UNAUTHORIZED') },
      EXPIRED, 'a-old', 'r-old', [1, true]],
    // The session is still good: what failed is said, and the drive stays connected.
    ['a renewal the provider failed', 'gdrive://root',
      { google_list_files: driveAccepting('none'), google_refresh_token: () => Promise.reject('Cannot parse refresh response: HTTP 500') },
      'Google Drive: Cannot parse refresh response: HTTP 500', 'a-old', 'r-old', [1, true]],
    ['a renewal that timed out', 'gdrive://root',
      { google_list_files: driveAccepting('none'), google_refresh_token: () => Promise.reject('Refresh token request failed: Timeout was reached') },
      'Google Drive: Refresh token request failed: Timeout was reached', 'a-old', 'r-old', [1, true]],
    ['a renewed token refused again', 'gdrive://root', { google_list_files: driveAccepting('none'), google_refresh_token: () => tokens('a-new') },
      EXPIRED, 'a-new', 'r-new', [2, true]],
    ['another failure', 'gdrive://root', { google_list_files: () => Promise.reject('Drive API error 500: null') }, 'Google Drive: Drive API error 500: null', 'a-old', 'r-old', [1, false]],
  ])('with %s', async (_, path, handlers: Record<string, Handler>, error, accessToken, refreshToken, [listed, renewed]) => {
    const calls = scriptShell(handlers);
    const store = signedInAt(path);
    await store.getState().loadDirectory(path);
    const listings = callsOf(calls, 'google_list_files');
    expect(listings.every((args) => args.folderId === (path === 'gdrive://root' ? 'root' : '1AbC'))).toBe(true);
    expect(listings).toHaveLength(listed as number);
    expect(callsOf(calls, 'google_refresh_token')).toEqual(renewed ? [{ refreshToken: 'r-old' }] : []);
    expect(store.getState()).toMatchObject({ error, loading: false, files: error ? [] : [expect.objectContaining({ gdriveId: 'f1' })] });
    expect(store.getState().googleDrive).toMatchObject({ accessToken, refreshToken, connected: error !== EXPIRED });
  });

  it('reports a refused token as it is when there is no refresh token', async () => {
    const calls = scriptShell({ google_list_files: driveAccepting('none') });
    const store = signedInAt('gdrive://root', 'a-old', null);
    await store.getState().loadDirectory('gdrive://root');
    expect(store.getState()).toMatchObject({ error: 'Google Drive: UNAUTHORIZED', files: [] });
    expect(callsOf(calls, 'google_refresh_token')).toEqual([]);
    expect(store.getState().googleDrive.connected).toBe(true);
  });

  it('uses the renewed token for later calls', async () => {
    const calls = scriptShell({ google_list_files: driveAccepting('a-new'), google_refresh_token: () => tokens('a-new') });
    const store = signedInAt('gdrive://root');
    await store.getState().loadDirectory('gdrive://root');
    await store.getState().loadDirectory('gdrive://root');
    expect(callsOf(calls, 'google_list_files').map((args) => args.accessToken)).toEqual(['a-old', 'a-new', 'a-new']);
  });

  it('leaves a local tab alone when a slow cloud listing answers after the switch', async () => {
    const slow = gate<GoogleFile[]>();
    scriptShell({ google_list_files: () => slow.promise, read_directory: () => [] });
    const store = signedInAt('gdrive://root');
    const cloud = store.getState().loadDirectory('gdrive://root');
    await store.getState().navigateTo('/home');
    slow.resolve([googleFile()]);
    await cloud;
    expect(store.getState()).toMatchObject({ files: [], error: null, loading: false });
  });

  it('renews the token even when the tab has moved on', async () => {
    const refused = gate<GoogleFile[]>();
    scriptShell({ google_list_files: () => refused.promise, google_refresh_token: () => Promise.reject('UNAUTHORIZED'), read_directory: () => [] });
    const store = signedInAt('gdrive://root');
    const cloud = store.getState().loadDirectory('gdrive://root');
    await store.getState().navigateTo('/home');
    refused.reject('UNAUTHORIZED');
    await cloud;
    expect(store.getState().error).toBeNull();
    expect(store.getState().googleDrive.connected).toBe(false);
  });
});

describe('downloading a cloud file', () => {
  /** The download's answer, and what the store's operation looked like while it ran. */
  function downloads(answers: (() => unknown)[]) {
    const seen: unknown[] = [];
    const calls = scriptShell({
      google_dest_path: (args) => `/dl/${args.kind}/${args.fileName}`,
      google_download_file: () => {
        seen.push(store.getState().fileOp);
        return answers[seen.length - 1]();
      },
      google_refresh_token: () => tokens('a-new'),
      open_in_system: () => null,
    });
    const store = signedInAt('gdrive://root');
    return { calls, seen, store };
  }

  it('saves into the downloads destination under a "gd-" operation and shows the path', async () => {
    const { calls, seen, store } = downloads([() => null]);
    await store.getState().googleDownload('f1', 'report.pdf');
    expect(callsOf(calls, 'google_dest_path')).toEqual([{ kind: 'save', fileName: 'report.pdf' }]);
    const [download] = callsOf(calls, 'google_download_file');
    expect(download).toEqual({ opId: expect.stringMatching(/^gd-\d+-[0-9a-z]{0,6}$/), fileId: 'f1', fileName: 'report.pdf', accessToken: 'a-old', destPath: '/dl/save/report.pdf' });
    expect(seen).toEqual([{ opId: download.opId, isMove: false, isDownload: true, current: 'report.pdf', files_done: 0, files_total: 1, bytes_done: 0, bytes_total: 0 }]);
    expect(store.getState()).toMatchObject({ fileOp: null, toast: '/dl/save/report.pdf', toastKind: 'saved' });
    expect(callsOf(calls, 'open_in_system')).toEqual([]);
  });

  it('opens a file after downloading it into the temporary destination, renewing a refused token once with the same operation', async () => {
    const { calls, store } = downloads([() => Promise.reject('UNAUTHORIZED'), () => null]);
    await store.getState().googleOpenFile('f1', 'a.txt');
    const [first, second] = callsOf(calls, 'google_download_file');
    expect(second).toEqual({ ...first, accessToken: 'a-new' });
    expect(first.destPath).toBe('/dl/temp/a.txt');
    expect(callsOf(calls, 'open_in_system')).toEqual([{ path: '/dl/temp/a.txt' }]);
    expect(store.getState().googleDrive).toMatchObject({ connected: true, accessToken: 'a-new' });
    expect(store.getState().toast).toBeNull();
  });

  it.each([
    ['a cancellation', [() => Promise.reject('CANCELLED')], []],
    ['a cancellation after renewal', [() => Promise.reject('UNAUTHORIZED'), () => Promise.reject('CANCELLED')], []],
    ['a failure', [() => Promise.reject('Download failed with status 404')], [['Google download error:', 'Download failed with status 404']]],
    ['a refused renewed token', [() => Promise.reject('UNAUTHORIZED'), () => Promise.reject('UNAUTHORIZED')], [['Download after refresh error:', 'UNAUTHORIZED']]],
  ])('ends %s without a notice', async (_, answers, logged) => {
    const errors = quietConsole();
    const { calls, store } = downloads(answers);
    await store.getState().googleDownload('f1', 'a.txt');
    expect(errors.mock.calls).toEqual(logged);
    expect(store.getState()).toMatchObject({ fileOp: null, toast: null });
    expect(store.getState().googleDrive.connected).toBe(true);
    expect(callsOf(calls, 'google_download_file')).toHaveLength(answers.length);
  });

  it('shows the download progress of its own operation', async () => {
    const running = gate<null>();
    const { store } = downloads([() => running.promise]);
    const download = store.getState().googleDownload('f1', 'a.txt');
    await vi.waitFor(() => expect(store.getState().fileOp).not.toBeNull());
    const opId = store.getState().fileOp!.opId;
    store.getState()._mergeProgress({ op_id: opId, current: 'a.txt', files_done: 0, files_total: 1, bytes_done: 512, bytes_total: 1024 });
    expect(store.getState().fileOp).toMatchObject({ isDownload: true, bytes_done: 512, bytes_total: 1024 });
    running.resolve(null);
    await download;
    expect(store.getState().fileOp).toBeNull();
  });

  it('does nothing while another operation runs, not even asking for the destination', async () => {
    const { calls, store } = downloads([() => null]);
    store.setState({ fileOp: fileOp() });
    await store.getState().googleDownload('f1', 'a.txt');
    await store.getState().googleOpenFile('f1', 'a.txt');
    expect(calls).toEqual([]);
  });

  it('stops when the destination cannot be had', async () => {
    const errors = quietConsole();
    const calls = scriptShell({ google_dest_path: () => Promise.reject('No Downloads dir') });
    const store = signedInAt('gdrive://root');
    await store.getState().googleDownload('f1', 'a.txt');
    await store.getState().googleOpenFile('f1', 'a.txt');
    expect(errors.mock.calls).toEqual([['dest path error:', 'No Downloads dir'], ['temp path error:', 'No Downloads dir']]);
    expect(callsOf(calls, 'google_download_file')).toEqual([]);
  });
});
