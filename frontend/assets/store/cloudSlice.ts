// The cloud drive on the page: the sign-in record, cloud folders as listings, and downloads.
// The back end does the network work; the page holds the tokens and renews them once when
// the drive refuses the access token.
import { call, failureKind, type FailureKind } from '../backend';
import { makeOperationId } from '../lib/operationId';
import type { FileEntry, GoogleTokens } from '../lib/records';
import { cloudEntry } from './cloudEntry';
import { CLOUD_PREFIX, CLOUD_ROOT, defaultGoogleDrive, isCloudPath } from './defaults';
import { activeTab, activeTabShows, logError } from './helpers';
import type { StoreRequests } from './latestRequest';
import type { ListingSlice } from './listingSlice';
import type { GetState, SetState } from './types';

export interface GoogleDriveState {
  connected: boolean;
  accessToken: string | null;
  refreshToken: string | null;
  currentFolder: string;
  folderStack: string[];
  files: FileEntry[];
  loading: boolean;
  error: string | null;
}

export interface CloudState {
  /** The window's cloud-drive sign-in; held in memory only, never saved with the session. */
  googleDrive: GoogleDriveState;
}

export interface CloudActions {
  googleInit(): Promise<void>;
  googleAuth(): Promise<void>;
  googleDisconnect(): Promise<void>;
  loadGoogleDir(path: string): Promise<void>;
  /** Downloads one cloud file to `destPath`; the path on success, else null. */
  _googleDownloadTo(fileId: string, fileName: string, destPath: string): Promise<string | null>;
  googleDownload(fileId: string, fileName: string): Promise<void>;
  googleOpenFile(fileId: string, fileName: string): Promise<void>;
}

export type CloudSlice = CloudState & CloudActions;

export const selectGoogleDrive = (state: CloudState) => state.googleDrive;

// The list shows these in place of the listing, whatever the interface language.
const NOT_CONNECTED = 'Google Drive не подключён';
const SESSION_EXPIRED = 'Google Drive: сессия истекла, подключитесь заново';
const LISTING_FAILED = 'Google Drive: ';

/** What a cloud call ended with, after at most one renewal of the access token. */
type CloudOutcome<T> = { ok: true; value: T } | { ok: false; error: string; kind: FailureKind; renewed: boolean };

/** The refresh token a record keeps: a missing or empty one is none. */
function refreshTokenOf(tokens: GoogleTokens, fallback: string | null = null): string | null {
  return tokens.refresh_token ? tokens.refresh_token : fallback;
}

function folderIdOf(path: string): string {
  return path === CLOUD_ROOT ? 'root' : path.slice(CLOUD_PREFIX.length);
}

export function createCloudSlice(set: SetState, get: GetState, requests: StoreRequests): CloudSlice {
  const updateRecord = (change: Partial<CloudSlice['googleDrive']>) =>
    set({ googleDrive: { ...get().googleDrive, ...change } });

  /**
   * Runs `work` with the access token it is given; when the drive refuses that token and
   * `refreshToken` is known, renews the tokens once and runs `work` again with the new one.
   */
  const withRenewal = async <T>(
    accessToken: string,
    refreshToken: string | null,
    work: (token: string) => Promise<T>,
  ): Promise<CloudOutcome<T>> => {
    try {
      return { ok: true, value: await work(accessToken) };
    } catch (error) {
      const kind = failureKind(error);
      if (kind !== 'unauthorized' || !refreshToken) return { ok: false, error: String(error), kind, renewed: false };
    }
    try {
      const tokens = await call('google_refresh_token', { refreshToken });
      updateRecord({ accessToken: tokens.access_token, refreshToken: refreshTokenOf(tokens, refreshToken) });
      return { ok: true, value: await work(tokens.access_token) };
    } catch (error) {
      return { ok: false, error: String(error), kind: failureKind(error), renewed: true };
    }
  };

  /** Downloads under one operation that holds `fileOp`; the path, or null after logging why not. */
  const download = async (fileId: string, fileName: string, destPath: string): Promise<string | null> => {
    const { accessToken, refreshToken } = get().googleDrive;
    if (!accessToken || get().fileOp) return null;
    const opId = makeOperationId('gd-');
    set({
      fileOp: {
        opId, isMove: false, isDownload: true, current: fileName,
        files_done: 0, files_total: 1, bytes_done: 0, bytes_total: 0,
      },
    });
    try {
      const outcome = await withRenewal(accessToken, refreshToken, (token) =>
        call('google_download_file', { opId, fileId, fileName, accessToken: token, destPath }),
      );
      if (outcome.ok) return destPath;
      if (outcome.kind !== 'cancelled') {
        logError(outcome.renewed ? 'Download after refresh error:' : 'Google download error:', outcome.error);
      }
      return null;
    } finally {
      set({ fileOp: null });
    }
  };

  /** The local path a download of `kind` goes to, or null after logging the failure. */
  const destinationOf = async (kind: 'save' | 'temp', fileName: string, failure: string) => {
    try {
      return await call('google_dest_path', { kind, fileName });
    } catch (error) {
      logError(failure, error);
      return null;
    }
  };

  return {
    googleDrive: defaultGoogleDrive(),

    async googleInit() {
      let tokens: GoogleTokens | null;
      try {
        tokens = await call('google_get_tokens');
      } catch (error) {
        logError('Google Drive init error:', error);
        return;
      }
      if (!tokens) return;
      updateRecord({ connected: true, accessToken: tokens.access_token, refreshToken: refreshTokenOf(tokens) });
      // A restored cloud tab was listed before the tokens were known: list it now.
      const path = activeTab(get())?.path ?? '';
      if (isCloudPath(path)) await get().loadDirectory(path);
    },

    async googleAuth() {
      // One sign-in at a time: a second would only find the callback port taken.
      if (get().googleDrive.loading) return;
      updateRecord({ loading: true, error: null });
      let tokens: GoogleTokens;
      try {
        tokens = await call('google_auth');
      } catch (error) {
        updateRecord({ loading: false, error: String(error) });
        logError('Google Auth error:', error);
        return;
      }
      set({
        googleDrive: {
          ...defaultGoogleDrive(),
          connected: true,
          accessToken: tokens.access_token,
          refreshToken: refreshTokenOf(tokens),
        },
      });
      await get().navigateTo(CLOUD_ROOT);
    },

    async googleDisconnect() {
      try {
        await call('google_disconnect');
      } catch (error) {
        logError('Google disconnect error:', error);
      }
      set({ googleDrive: defaultGoogleDrive() });
    },

    async loadGoogleDir(path) {
      const ticket = requests.listing.begin();
      requests.search.invalidate();
      const { connected, accessToken, refreshToken } = get().googleDrive;
      if (!connected || !accessToken) {
        set({ files: [], loading: false, error: NOT_CONNECTED });
        return;
      }
      set({ loading: true, error: null, searchResults: null, searchQuery: '', searching: false });
      const outcome = await withRenewal(accessToken, refreshToken, (token) =>
        call('google_list_files', { folderId: folderIdOf(path), accessToken: token }),
      );
      let change: Partial<ListingSlice>;
      if (outcome.ok) {
        change = { files: outcome.value.map(cloudEntry), loading: false };
      } else if (outcome.renewed && outcome.kind === 'unauthorized') {
        // The renewal itself, or the token it gave, was refused: the session is over.
        updateRecord({ connected: false });
        change = { files: [], loading: false, error: SESSION_EXPIRED };
      } else {
        change = { files: [], loading: false, error: LISTING_FAILED + outcome.error };
      }
      if (!requests.listing.isCurrent(ticket)) return;
      set(activeTabShows(get(), path) ? change : { loading: false });
    },

    async _googleDownloadTo(fileId, fileName, destPath) {
      if (!get().googleDrive.accessToken || get().fileOp) return null;
      // Queued behind an operation that is still asking about conflicts, so the two never overlap.
      return get().runOperation(() => download(fileId, fileName, destPath));
    },

    async googleDownload(fileId, fileName) {
      if (get().fileOp) return;
      const destPath = await destinationOf('save', fileName, 'dest path error:');
      if (destPath === null) return;
      const saved = await get()._googleDownloadTo(fileId, fileName, destPath);
      if (saved) get().showSaved(saved);
    },

    async googleOpenFile(fileId, fileName) {
      if (get().fileOp) return;
      const destPath = await destinationOf('temp', fileName, 'temp path error:');
      if (destPath === null) return;
      const opened = await get()._googleDownloadTo(fileId, fileName, destPath);
      if (!opened) return;
      try {
        await call('open_in_system', { path: opened });
      } catch (error) {
        logError('open after download error:', error);
      }
    },
  };
}
