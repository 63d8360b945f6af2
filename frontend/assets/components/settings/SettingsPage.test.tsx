import { act } from 'react';
import { vi } from 'vitest';
import { TRANSLATIONS, translate } from '../../i18n';
import { assetProtocolUrl } from '../../icons/icon_look';
import { useAppStore } from '../../store';
import { SETTINGS_PATH } from '../../store/defaults';
import { FileView } from '../fileList/FileView';
import { SettingsPage } from './SettingsPage';
import { flush, mount, mouse, resetStore, typeInto, unmountAll, withTabs } from '../shared/testSupport';
import { callsOf, scriptShell, type Call, type Handler } from '../../store/testSupport';

const ru = (key: string) => translate(TRANSLATIONS, 'ru', key);
const en = (key: string) => translate(TRANSLATIONS, 'en', key);

let page: HTMLDivElement;
let calls: Call[];

async function open(section: string, handlers: Record<string, Handler> = {}, tabs = [{ path: '/home' }]) {
  calls = scriptShell(handlers);
  resetStore(withTabs([{ path: SETTINGS_PATH, title: 'Settings', settingsInitialTab: section }, ...tabs]));
  page = await mount(<SettingsPage />);
  await flush();
}

afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

const rows = () => [...document.querySelectorAll('.settings-row')] as HTMLElement[];
const label = (row: HTMLElement) => row.querySelector('.settings-row-label')!.textContent;
const row = (text: string) => {
  const found = rows().find((candidate) => label(candidate)?.startsWith(text));
  if (!found) throw new Error(`no row "${text}" among ${rows().map(label).join(' | ')}`);
  return found;
};
const isOn = (element: HTMLElement) => element.querySelector('[role="switch"]')!.getAttribute('aria-checked') === 'true';
const saved = () => callsOf(calls, 'save_session').map((args) => JSON.parse(args.data as string));
const lastSaved = () => saved().at(-1);
const navigate = (section: string) => mouse(page.querySelector(`[data-section="${section}"]`)!, 'click');
const choose = (select: HTMLSelectElement, value: string) =>
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });

describe('settings that persist', () => {
  it('flips a toggle row clicked anywhere and saves it into the session document', async () => {
    await open('display');
    const extensions = row(ru('settings.extensions'));
    expect(isOn(extensions)).toBe(true);
    mouse(extensions.querySelector('.settings-row-desc')!, 'click');
    await flush();
    expect(useAppStore.getState().showExtensions).toBe(false);
    expect(isOn(row(ru('settings.extensions')))).toBe(false);
    expect(lastSaved().showExtensions).toBe(false);
  });

  it('saves a chosen value from a select, numbers as numbers', async () => {
    await open('display');
    choose(row(ru('settings.clickMode')).querySelector('select')!, 'single');
    choose(row(ru('settings.keepHistory')).querySelector('select')!, '90');
    await flush();
    expect(lastSaved()).toMatchObject({ clickToOpen: 'single', historyRetentionDays: 90 });
  });

  it('describes the new-tab place by its value and keeps the hover switch out of reach without close buttons', async () => {
    await open('display');
    expect(row(ru('settings.newTab')).querySelector('.settings-row-desc')!.textContent).toBe(ru('settings.newTabEnd'));
    choose(row(ru('settings.newTab')).querySelector('select')!, 'afterActive');
    choose(row(ru('settings.tabClose')).querySelector('select')!, 'none');
    expect(row(ru('settings.newTab')).querySelector('.settings-row-desc')!.textContent).toBe(ru('settings.newTabNext'));
    expect(row(ru('settings.tabCloseHover')).style.pointerEvents).toBe('none');
  });

  it('stores a context-menu entry switched off when the configuration was empty', async () => {
    await open('toolbar');
    expect(rows().filter((candidate) => label(candidate) === ru('ctx.openWith')).every(isOn)).toBe(true);
    mouse(row(ru('ctx.openWith')), 'click');
    await flush();
    expect(lastSaved().contextMenuConfig).toEqual({ openWith: false });
  });

  it('moves create items by swapping neighbours, folder included, and keeps the folder on', async () => {
    await open('toolbar');
    const controls = (id: string) => page.querySelector(`[data-create-item="${id}"]`)!;
    const arrows = (id: string) => [...controls(id).querySelectorAll('button')] as HTMLButtonElement[];
    expect(arrows('folder')).toEqual([]);
    expect(arrows('md')[1].disabled).toBe(true);
    mouse(arrows('txt')[0], 'click');
    expect(useAppStore.getState().createOrder.slice(0, 2)).toEqual(['txt', 'folder']);
    expect(arrows('txt')[0].disabled).toBe(true);
    mouse(controls('folder').querySelector('[role="switch"]')!, 'click');
    mouse(controls('json').querySelector('[role="switch"]')!, 'click');
    expect(useAppStore.getState().createOrder.at(-1)).toBe('json');
    expect(useAppStore.getState().createOrder).toContain('folder');
  });

  it('picks a theme from its card and marks it', async () => {
    await open('appearance');
    mouse(page.querySelector('[data-theme-id="dark-nord"]')!, 'click');
    await flush();
    expect(page.querySelector('.theme-card.active')!.getAttribute('data-theme-id')).toBe('dark-nord');
    expect(page.querySelector('[data-theme-group="Тематические"] .theme-card')!.getAttribute('data-theme-id')).toBe('zemrath');
    expect(lastSaved().theme).toBe('dark-nord');
  });
});

describe('the background image', () => {
  it('takes the chosen picture, shows it through the asset protocol and removes it again', async () => {
    const dialogs: Record<string, unknown>[] = [];
    await open('appearance', {
      'plugin:dialog|open': (args) => {
        dialogs.push(args);
        return '/home/ann/sea.png';
      },
    });
    mouse(page.querySelector('.settings-btn')!, 'click');
    await flush();
    expect(dialogs).toEqual([
      { options: { multiple: false, directory: false, filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp', 'bmp', 'gif'] }] } },
    ]);
    expect(page.querySelector('[data-bg-preview]')!.getAttribute('src')).toBe(assetProtocolUrl('/home/ann/sea.png'));
    expect(lastSaved().bgImage).toBe('/home/ann/sea.png');
    mouse(page.querySelector('.settings-btn.danger')!, 'click');
    expect(page.querySelector('[data-bg-preview]')).toBeNull();
    expect(useAppStore.getState().bgImage).toBeNull();
  });

  it('changes nothing when the dialog is cancelled', async () => {
    await open('appearance', { 'plugin:dialog|open': () => null });
    useAppStore.setState({ bgImage: '/old.png' });
    mouse(page.querySelector('.settings-btn')!, 'click');
    await flush();
    expect(useAppStore.getState().bgImage).toBe('/old.png');
    expect(saved()).toEqual([]);
  });

  it('selects the no-colour swatch for no colour and shows the opacity in percent', async () => {
    await open('appearance');
    const none = page.querySelector('[data-swatch="none"]') as HTMLElement;
    expect(none.style.border).toContain('2px');
    expect(page.querySelector('[data-testid="bg-opacity"]')!.textContent).toBe('15%');
    mouse(page.querySelector('[data-swatch="#1a1a3e"]')!, 'click');
    expect(useAppStore.getState().bgColor).toBe('#1a1a3e');
    expect((page.querySelector('[data-swatch="none"]') as HTMLElement).style.border).toContain('1px');
  });
});

describe('confirmations armed by a first click', () => {
  it('resets only on the second click, staying armed across settings sections', async () => {
    await open('about');
    const resetApp = vi.fn();
    useAppStore.setState({ resetApp });
    mouse(row(ru('settings.resetApp')), 'click');
    expect(resetApp).not.toHaveBeenCalled();
    expect(label(row(ru('settings.resetConfirm')))).toBe(ru('settings.resetConfirm'));
    navigate('display');
    navigate('about');
    mouse(row(ru('settings.resetConfirm')), 'click');
    expect(resetApp).toHaveBeenCalledTimes(1);
    expect(() => row(ru('settings.resetApp'))).not.toThrow();
  });

  it('disarms when the page is left', async () => {
    await open('about');
    mouse(row(ru('settings.resetApp')), 'click');
    unmountAll();
    scriptShell();
    page = await mount(<SettingsPage />);
    expect(() => row(ru('settings.resetApp'))).not.toThrow();
  });

  it('asks the uninstaller with purge on the second click and disarms when it refuses', async () => {
    await open('about', {
      uninstall_app: () => {
        throw 'Не удалось найти Tovimark в списке установленных программ';
      },
    });
    mouse(row(ru('settings.uninstallApp')), 'click');
    expect(calls.some((call) => call.name === 'uninstall_app')).toBe(false);
    mouse(row(ru('settings.uninstallConfirm')), 'click');
    await flush();
    expect(callsOf(calls, 'uninstall_app')).toEqual([{ purge: true }]);
    expect(() => row(ru('settings.uninstallApp'))).not.toThrow();
  });
});

describe('the shell integration rows', () => {
  it('show every row off and report a failing switch without pretending it worked', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await open('windows');
    const integration = () => rows().slice(0, 3);
    expect(integration().map(isOn)).toEqual([false, false, false]);
    mouse(integration()[1], 'click');
    await flush();
    expect(logged).toHaveBeenCalledWith('Integration error:', 'Command set_win_integration not found');
    expect(integration().map(isOn)).toEqual([false, false, false]);
  });

  it('show what the back end reports after a switch, not what was asked', async () => {
    const state = { context_menu: false, default_handler: false, win_e: true };
    await open('windows', {
      get_win_integration: () => ({ ...state }),
      set_win_integration: ({ feature, enable }) => {
        if (feature === 'default_handler' && enable) Object.assign(state, { context_menu: true, default_handler: true });
        return null;
      },
    });
    const integration = () => rows().slice(0, 3);
    expect(integration().map(isOn)).toEqual([false, false, true]);
    mouse(integration()[1], 'click');
    await flush();
    expect(integration().map(isOn)).toEqual([true, true, true]);
    expect(callsOf(calls, 'set_win_integration')).toEqual([
      { feature: 'default_handler', enable: true },
    ]);
  });
});

describe('the error log rows', () => {
  it.each([
    ['an answered path', { get_log_path: () => '/home/ann/.config/velmora-labs/logs/errors.log' }, '/home/ann/.config/velmora-labs/logs/errors.log'],
    ['no answer', { get_log_path: () => null }, '—'],
    ['a failure', {}, '—'],
  ])('show %s', async (_, handlers, shown) => {
    await open('about', handlers);
    expect(page.querySelector('[data-testid="log-path"]')!.textContent).toBe(`${ru('settings.logsPath')}: ${shown}`);
  });

  it('open and clear the log folder, ignoring failures', async () => {
    await open('about', { open_logs_folder: () => null });
    const [openLogs, clearLogs] = [...page.querySelectorAll('.settings-btn')] as HTMLElement[];
    mouse(openLogs, 'click');
    mouse(clearLogs, 'click');
    await flush();
    expect(calls.map((call) => call.name).filter((name) => name.endsWith('_logs') || name === 'open_logs_folder')).toEqual([
      'open_logs_folder',
      'clear_logs',
    ]);
  });
});

describe('sections', () => {
  it('fill the file area of the settings tab, opening on the section the tab asks for', async () => {
    calls = scriptShell();
    resetStore(withTabs([{ path: SETTINGS_PATH, settingsInitialTab: 'toolbar' }]));
    page = await mount(<FileView />);
    expect(page.querySelector('.settings-nav-item.active')!.getAttribute('data-section')).toBe('toolbar');
  });

  it('switches on a window request, remembering the section unsaved, and ignores one without a section', async () => {
    await open('display');
    act(() => void window.dispatchEvent(new CustomEvent('settings-switch-tab', { detail: 'sidebar' })));
    expect(page.querySelector('.settings-nav-item.active')!.getAttribute('data-section')).toBe('sidebar');
    act(() => void window.dispatchEvent(new CustomEvent('settings-switch-tab')));
    expect(page.querySelector('.settings-nav-item.active')!.getAttribute('data-section')).toBe('sidebar');
    expect(useAppStore.getState().tabs[0]).toMatchObject({ settingsInitialTab: 'sidebar', settingsScroll: 0 });
    expect(saved()).toEqual([]);
  });

  it('comes back at the scroll offset it kept once scrolling settled', async () => {
    await open('display');
    vi.useFakeTimers();
    try {
      const pane = page.querySelector('.settings-content') as HTMLElement;
      pane.scrollTop = 240;
      act(() => void pane.dispatchEvent(new Event('scroll')));
      act(() => void vi.advanceTimersByTime(100));
      expect(useAppStore.getState().tabs[0].settingsScroll).toBe(240);
      unmountAll();
      scriptShell();
      page = await mount(<SettingsPage />);
      expect((page.querySelector('.settings-content') as HTMLElement).scrollTop).toBe(240);
    } finally {
      vi.useRealTimers();
    }
  });

  it('"show welcome" brings the dialog back and closes the settings tab', async () => {
    await open('about');
    useAppStore.setState({ onboardingDone: true });
    mouse(row(ru('settings.showWelcome')), 'click');
    const state = useAppStore.getState();
    expect(state.onboardingDone).toBe(false);
    expect(state.tabs.map((tab) => tab.path)).toEqual(['/home']);
  });
});

describe('the language', () => {
  it('finds languages by their English name, starts each search afresh and redraws at once', async () => {
    await open('display');
    mouse(page.querySelector('.lang-feature')!, 'click');
    const search = document.querySelector('.lang-popup-search input') as HTMLInputElement;
    expect(document.activeElement).toBe(search);
    typeInto(search, 'port');
    expect([...document.querySelectorAll('.lang-popup-item')].map((item) => item.getAttribute('data-code'))).toEqual(['pt', 'pt-BR']);
    mouse(document.querySelector('.lang-popup-overlay')!, 'click');
    mouse(page.querySelector('.lang-feature')!, 'click');
    expect((document.querySelector('.lang-popup-search input') as HTMLInputElement).value).toBe('');
    mouse(document.querySelector('.lang-popup-item[data-code="en"]')!, 'click');
    await flush();
    expect(document.querySelector('.lang-popup')).toBeNull();
    expect(page.querySelector('[data-section="display"]')!.textContent!.trim()).toBe(en('settings.display'));
    expect(page.querySelector('.lang-feature-code')!.textContent).toBe('EN');
    expect(lastSaved().language).toBe('en');
  });
});
