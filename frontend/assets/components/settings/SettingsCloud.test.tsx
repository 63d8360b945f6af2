import { vi } from 'vitest';
import { TRANSLATIONS, translate } from '../../i18n';
import { useAppStore } from '../../store';
import { SETTINGS_PATH } from '../../store/defaults';
import { SettingsPage } from './SettingsPage';
import { flush, mount, mouse, resetStore, unmountAll, withTabs } from '../shared/testSupport';
import { namesOf, scriptShell, type Call, type Handler } from '../../store/testSupport';

const ru = (key: string) => translate(TRANSLATIONS, 'ru', key);

let page: HTMLDivElement;
let calls: Call[];

async function openCloud(handlers: Record<string, Handler> = {}, connected = false) {
  calls = scriptShell(handlers);
  resetStore(withTabs([{ path: SETTINGS_PATH, title: 'Settings', settingsInitialTab: 'cloud' }, { path: '/home' }]));
  if (connected) {
    useAppStore.setState({ googleDrive: { ...useAppStore.getState().googleDrive, connected: true, accessToken: 'a', refreshToken: 'r' } });
  }
  page = await mount(<SettingsPage />);
  await flush();
}

afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

const rows = () => [...page.querySelectorAll('.settings-row')] as HTMLElement[];
const labels = () => rows().map((row) => row.querySelector('.settings-row-label')!.textContent);
const descriptions = () => rows().map((row) => row.querySelector('.settings-row-desc')?.textContent ?? null);
const dot = () => page.querySelector('[data-testid="cloud-connected-dot"]');

describe('the cloud-drive settings', () => {
  it('connects while signed out, showing the connecting state until the sign-in answers', async () => {
    let answer!: (value: unknown) => void;
    await openCloud({ google_auth: () => new Promise((resolve) => (answer = resolve)), google_list_files: () => [] });
    expect(labels()).toEqual(['Google Drive', ru('cloud.connect')]);
    expect(descriptions()[0]).toBe(ru('cloud.notConnected'));
    expect(dot()).toBeNull();
    expect(page.textContent).toContain(ru('cloud.noAccounts'));
    mouse(rows()[1], 'click');
    await flush();
    expect(labels()[1]).toBe(ru('cloud.connecting'));
    mouse(rows()[1], 'click');
    answer({ access_token: 'a', refresh_token: 'r', expires_in: 3599 });
    await flush();
    expect(namesOf(calls).filter((name) => name === 'google_auth')).toHaveLength(1);
    expect(useAppStore.getState().googleDrive.connected).toBe(true);
    expect(useAppStore.getState().tabs[0].path).toBe('gdrive://root');
  });

  it('shows why a sign-in failed where Connect was clicked, until the next attempt', async () => {
    let refuse!: (reason: unknown) => void;
    const failure = 'OAuth error: "invalid_grant" - Bad Request';
    await openCloud({ google_auth: () => new Promise((_, reject) => (refuse = reject)) });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const shownError = () => page.querySelector('[data-testid="cloud-connect-error"]')?.textContent ?? null;
    mouse(rows()[1], 'click');
    await flush();
    refuse(failure);
    await flush();
    expect(labels()).toEqual(['Google Drive', ru('cloud.connect')]);
    expect(shownError()).toBe(`${ru('cloud.connectFailed')}: ${failure}`);
    mouse(rows()[1], 'click');
    await flush();
    expect(labels()[1]).toBe(ru('cloud.connecting'));
    expect(shownError()).toBeNull();
  });

  it('disconnects only on the second click, which forgets the sign-in', async () => {
    await openCloud({ google_disconnect: () => null }, true);
    expect(labels()).toEqual(['Google Drive', ru('cloud.disconnect')]);
    expect(descriptions()).toEqual([ru('cloud.connected'), null]);
    expect(dot()).not.toBeNull();
    mouse(rows()[1], 'click');
    await flush();
    expect(labels()[1]).toBe(ru('cloud.disconnectConfirm'));
    expect(descriptions()[1]).toBe(ru('cloud.disconnectConfirm'));
    expect(namesOf(calls)).not.toContain('google_disconnect');
    mouse(rows()[1], 'click');
    await flush();
    expect(namesOf(calls)).toContain('google_disconnect');
    expect(useAppStore.getState().googleDrive.connected).toBe(false);
    expect(labels()).toEqual(['Google Drive', ru('cloud.connect')]);
  });
});
