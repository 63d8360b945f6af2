import { act } from 'react';
import { vi } from 'vitest';
import { TRANSLATIONS, translate } from '../../i18n';
import { SETTINGS_PATH } from '../../store/defaults';
import { callsOf, emit, listenedEvents, scriptShell, type Call, type Handler } from '../../store/testSupport';
import { SettingsPage } from './SettingsPage';
import { flush, mount, mouse, resetStore, unmountAll, withTabs } from '../shared/testSupport';

const ru = (key: string) => translate(TRANSLATIONS, 'ru', key);
const BASE = 'http://127.0.0.1:9/linux';

let calls: Call[];

async function open(section: string, handlers: Record<string, Handler>) {
  calls = scriptShell({ get_outside_address: ({ key }) => (key === 'update_base' ? BASE : null), ...handlers });
  resetStore(withTabs([{ path: SETTINGS_PATH, title: 'Settings', settingsInitialTab: section }, { path: '/home' }]));
  await mount(<SettingsPage />);
  await flush();
}

afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

const refuse = (reason: string) => (): never => {
  throw reason;
};
const updateRow = () => document.querySelectorAll<HTMLElement>('.settings-row')[0];
const rowText = () => updateRow().textContent;

describe('the update row', () => {
  it('checks, downloads with its progress scene, and installs the downloaded file', async () => {
    let finish: (path: string) => void = () => undefined;
    await open('updates', {
      check_for_updates: () => JSON.stringify({ version: '1.10.23', url: 'https://x/setup.run', notes: 'Fixes' }),
      download_update: () => new Promise<string>((resolve) => (finish = resolve)),
      install_update: () => new Promise(() => undefined),
    });
    expect(rowText()).toBe(ru('settings.checkUpdates'));
    mouse(updateRow(), 'click');
    await flush();
    expect(callsOf(calls, 'check_for_updates')).toEqual([{ url: `${BASE}/version.json` }]);
    expect(rowText()).toBe(`v1.10.23Fixes${ru('settings.downloadInstall')}`);

    mouse(updateRow(), 'click');
    await flush();
    expect(callsOf(calls, 'download_update')).toEqual([{ url: 'https://x/setup.run' }]);
    expect(document.querySelector('[data-testid="update-progress"]')).not.toBeNull();
    expect(listenedEvents()).toContain('update-progress');
    act(() => emit('update-progress', 28));
    expect(rowText()).toBe(`${ru('settings.downloading')} 28%`);
    expect(document.querySelector('.korvel-progress-text')!.textContent).toBe('28%');
    mouse(updateRow(), 'click');
    expect(callsOf(calls, 'download_update')).toHaveLength(1);

    await act(async () => finish('/tmp/setup.run'));
    expect(document.querySelector('[data-testid="update-progress"]')).toBeNull();
    expect(rowText()).toBe(`${ru('settings.installRestart')}${ru('settings.installDesc')}`);
    mouse(updateRow(), 'click');
    await flush();
    expect(callsOf(calls, 'install_update')).toEqual([{ path: '/tmp/setup.run' }]);
  });

  it.each([
    ['download', { download_update: refuse('HTTP 404 Not Found') }, 'Error: HTTP 404 Not Found'],
    [
      'installer',
      { download_update: (): string => '/tmp/setup.run', install_update: refuse("The installer's signature is missing or invalid") },
      "Error: The installer's signature is missing or invalid",
    ],
  ])('shows a refused %s as its error and checks again on the next click', async (_what, handlers, shown) => {
    await open('updates', {
      check_for_updates: () => JSON.stringify({ version: '2.0.0', url: 'https://x/setup.run' }),
      ...handlers,
    });
    for (let click = 0; click < 3 && rowText() !== shown; click++) {
      mouse(updateRow(), 'click');
      await flush();
    }
    expect(rowText()).toBe(shown);
    mouse(updateRow(), 'click');
    await flush();
    expect(callsOf(calls, 'check_for_updates')).toHaveLength(2);
  });

  it('reports no connection, and the beta switch returns the row to its start', async () => {
    await open('updates', { check_for_updates: () => '<html>502</html>' });
    mouse(updateRow(), 'click');
    await flush();
    expect(rowText()).toBe(ru('settings.noConnection'));
    mouse(document.querySelectorAll<HTMLElement>('.settings-row')[1], 'click');
    await flush();
    expect(rowText()).toBe(ru('settings.checkUpdates'));
  });
});

describe('the Win+E row on this desktop', () => {
  it('says it has no equivalent and takes no click', async () => {
    await open('windows', { get_win_integration: () => ({ context_menu: true, default_handler: false, win_e: false }) });
    const winE = document.querySelectorAll<HTMLElement>('.settings-row')[2];
    expect(winE.querySelector('.settings-row-desc')!.textContent).toBe(ru('settings.winENone'));
    expect(winE.style.pointerEvents).toBe('none');
  });
});
