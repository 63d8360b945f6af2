import { act } from 'react';
import { useAppStore } from '../../store';
import { SETTINGS_PATH } from '../../store/defaults';
import { TabBar } from './TabBar';
import { flush, key, mount, mouse, resetStore, typeInto, unmountAll, withTabs } from '../shared/testSupport';
import { callsOf, namesOf, scriptShell, type Call } from '../../store/testSupport';

let page: HTMLDivElement;
const tabEl = (id: string) => page.querySelector(`[data-tab-id="${id}"]`) as HTMLElement;
const titles = () => [...page.querySelectorAll('.tab')].map((el) => el.getAttribute('data-tab-id'));

// jsdom lays nothing out; the strip asks which elements lie under the pointer.
function pointerOver(element: Element | null) {
  document.elementsFromPoint = () => (element ? [element] : []);
}

async function drag(tabId: string, to: { x: number; y: number }, over: Element | null = null) {
  pointerOver(over);
  mouse(tabEl(tabId), 'mousedown', { button: 0, clientX: 100, clientY: 10 });
  mouse(document, 'mousemove', { clientX: to.x, clientY: to.y, screenX: to.x, screenY: to.y });
}

let calls: Call[] = [];
const commands = () => namesOf(calls).filter((name) => !['save_session', 'read_directory'].includes(name));

beforeEach(() => {
  calls = scriptShell({
    store_detach_path: () => null,
    'plugin:webview|create_webview_window': () => null,
    'plugin:window|set_position': () => null,
    'plugin:window|close': () => null,
    'plugin:window|start_dragging': () => null,
    'plugin:window|toggle_maximize': () => null,
    'plugin:window|minimize': () => null,
  });
});

afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

describe('tabs of the strip', () => {
  it('draws pinned tabs first with a separator, and each close button by the setting', async () => {
    resetStore(withTabs([{ title: 'A' }, { title: 'B', pinned: true }, { title: 'C' }]));
    useAppStore.setState({ tabCloseButton: 'active' });
    page = await mount(<TabBar />);
    expect(titles()).toEqual(['tab-2', 'tab-1', 'tab-3']);
    expect(page.querySelector('.tab-bar-sep')).not.toBeNull();
    expect([...page.querySelectorAll('.tab-close')].map((el) => el.closest('.tab')!.getAttribute('data-tab-id'))).toEqual(['tab-1']);
    act(() => useAppStore.setState({ tabCloseButton: 'all', tabCloseHover: true }));
    expect(page.querySelectorAll('.tab-close')).toHaveLength(2);
    expect(page.querySelector('.tab-bar')!.classList.contains('close-hover')).toBe(true);
  });

  it('closes a tab with the middle button and switches with a plain click', async () => {
    resetStore(withTabs([{}, {}, {}]));
    page = await mount(<TabBar />);
    mouse(tabEl('tab-2'), 'mousedown', { button: 1 });
    expect(titles()).toEqual(['tab-1', 'tab-3']);
    mouse(tabEl('tab-3'), 'mouseup', { button: 0 });
    mouse(tabEl('tab-3'), 'click', { button: 0 });
    expect(useAppStore.getState().activeTabId).toBe('tab-3');
  });

  it('renames a pinned tab in a field that Escape leaves, and the tab drags afterwards', async () => {
    resetStore(withTabs([{ pinned: true, title: 'Pinned' }, {}]));
    page = await mount(<TabBar />);
    mouse(tabEl('tab-1'), 'dblclick');
    const field = page.querySelector('.tab-rename-input') as HTMLInputElement;
    expect(field.value).toBe('Pinned');
    key(field, { key: 'Escape' });
    expect(page.querySelector('.tab-rename-input')).toBeNull();
    await drag('tab-1', { x: 100, y: 20 });
    expect(tabEl('tab-1').classList.contains('dragging')).toBe(true);
    mouse(document, 'mouseup', { clientX: 100, clientY: 20 });
  });

  it('commits a trimmed name with Enter and ignores a blank one', async () => {
    resetStore(withTabs([{ title: 'Old' }, {}]));
    page = await mount(<TabBar />);
    mouse(tabEl('tab-1'), 'dblclick');
    const field = page.querySelector('.tab-rename-input') as HTMLInputElement;
    typeInto(field, '  New  ');
    key(field, { key: 'Enter' });
    expect(useAppStore.getState().tabs[0].customTitle).toBe('New');
    mouse(tabEl('tab-1'), 'dblclick');
    typeInto(page.querySelector('.tab-rename-input') as HTMLInputElement, '   ');
    key(page.querySelector('.tab-rename-input')!, { key: 'Enter' });
    expect(useAppStore.getState().tabs[0].customTitle).toBe('New');
  });
});

describe('the title bar', () => {
  it('moves, maximizes, minimizes and closes its own window', async () => {
    resetStore(withTabs([{}]));
    page = await mount(<TabBar />);
    const spacer = page.querySelector('[data-testid="title-bar"] .tab-bar-spacer')!;
    const press = (button: number, detail: number) => mouse(spacer, 'mousedown', { button, detail, clientX: 400, clientY: 10 });
    const moveTo = (clientX: number, buttons = 1) => mouse(window, 'mousemove', { clientX, clientY: 10, buttons });
    // A double click maximizes without a move in between: the first press asks for none.
    press(0, 1);
    mouse(window, 'mouseup');
    press(0, 2);
    mouse(window, 'mouseup');
    mouse(spacer, 'dblclick');
    await flush();
    // The move starts once the held pointer has travelled, and once per press.
    press(0, 1);
    moveTo(403);
    moveTo(410);
    moveTo(420);
    mouse(window, 'mouseup');
    // Neither the right button nor a pointer that travels with no button held moves the window.
    press(2, 1);
    moveTo(440);
    press(0, 1);
    moveTo(440, 0);
    moveTo(460);
    page.querySelectorAll('.win-btn').forEach((button) => mouse(button, 'click'));
    await flush();
    expect(calls.filter((c) => c.name.startsWith('plugin:window|')).map((c) => [c.name, c.args])).toEqual([
      ['plugin:window|toggle_maximize', {}],
      ['plugin:window|start_dragging', {}],
      ['plugin:window|minimize', {}],
      ['plugin:window|toggle_maximize', {}],
      ['plugin:window|close', {}],
    ]);
  });
});

describe('dragging a tab', () => {
  it('moves a tab onto the index of the tab it is dropped on, and the release click does not switch', async () => {
    resetStore(withTabs([{}, {}, {}]));
    page = await mount(<TabBar />);
    await drag('tab-1', { x: 300, y: 12 }, tabEl('tab-3'));
    expect(tabEl('tab-3').classList.contains('drag-over')).toBe(true);
    expect(page.querySelector('.tab-drag-ghost')!.textContent).toBe('T1');
    mouse(document, 'mouseup', { clientX: 300, clientY: 12 });
    mouse(tabEl('tab-3'), 'click');
    expect(titles()).toEqual(['tab-2', 'tab-3', 'tab-1']);
    expect(useAppStore.getState().activeTabId).toBe('tab-1');
    expect(page.querySelector('.tab-drag-ghost')).toBeNull();
  });

  it('does nothing for a press that moved 5 px or less', async () => {
    resetStore(withTabs([{}, {}]));
    page = await mount(<TabBar />);
    await drag('tab-1', { x: 105, y: 15 }, tabEl('tab-2'));
    mouse(document, 'mouseup', { clientX: 105, clientY: 15 });
    expect(titles()).toEqual(['tab-1', 'tab-2']);
    expect(page.querySelector('.dragging')).toBeNull();
  });

  it('opens a tab dragged out of the window in a window of its own, then closes it here', async () => {
    resetStore(withTabs([{}, { path: '/home/u/Docs' }]));
    page = await mount(<TabBar />);
    await drag('tab-2', { x: -100, y: 10 });
    expect(page.querySelector('.tab-drag-ghost.detaching .detach-badge')!.textContent).toBe('New window');
    mouse(document, 'mouseup', { clientX: -100, clientY: 10 });
    await flush();
    const ghost = calls.find((call) => call.name === 'plugin:webview|create_webview_window')!;
    expect(ghost.args.options).toMatchObject({ url: 'ghost.html#T2' });
    expect(callsOf(calls, 'plugin:window|close').map((args) => args.label)).toContain(
      (ghost.args.options as { label: string }).label,
    );
    expect(calls.find((call) => call.name === 'store_detach_path')!.args).toMatchObject({ path: '/home/u/Docs' });
    expect(commands().at(-1)).toBe('plugin:webview|create_webview_window');
    expect(titles()).toEqual(['tab-1']);
  });

  it.each([
    ['the only tab', [{}]],
    ['the settings tab', [{ path: SETTINGS_PATH }, {}]],
    ['a tab without folder', [{ path: '' }, {}]],
  ])('keeps %s in the window', async (_, tabs) => {
    resetStore(withTabs(tabs));
    page = await mount(<TabBar />);
    await drag('tab-1', { x: -100, y: 10 });
    const detaching = page.querySelector('.tab-drag-ghost.detaching') !== null;
    expect(detaching).toBe(tabs.length > 1);
    mouse(document, 'mouseup', { clientX: -100, clientY: 10 });
    await flush();
    expect(commands().filter((name) => name === 'store_detach_path')).toEqual([]);
    expect(useAppStore.getState().tabs).toHaveLength(tabs.length);
  });
});

const label = (id: string) => page.querySelector(`[data-drop-group="${id}"]`) as HTMLElement;

/** Tabs in the groups named (group-1 is "Work", group-2 "Home"): by default the first and third in Work, the fourth in Home. */
async function mountWithGroups(groupIds: (string | undefined)[] = ['group-1', undefined, 'group-1', 'group-2']) {
  resetStore(withTabs(groupIds.map((groupId) => (groupId ? { groupId } : {}))));
  useAppStore.setState({
    tabGroups: [
      { id: 'group-1', name: 'Work', color: '#e74856', collapsed: false },
      { id: 'group-2', name: 'Home', color: '#0078d4', collapsed: false },
    ],
  });
  page = await mount(<TabBar />);
}

describe('dragging a group', () => {
  beforeEach(() => mountWithGroups());

  function dragGroup(id: string, over: Element | null, dx = 60) {
    pointerOver(over);
    mouse(label(id), 'mousedown', { button: 0, clientX: 100, clientY: 10 });
    mouse(document, 'mousemove', { clientX: 100 + dx, clientY: 10 });
    mouse(document, 'mouseup', { clientX: 100 + dx, clientY: 10 });
    mouse(label(id), 'click');
  }
  const order = () => useAppStore.getState().tabs.map((tab) => tab.id);

  it('draws a scattered group as one block behind its label', () => {
    expect([...page.querySelectorAll('.tab-bar-scroll > *')].map((el) => el.getAttribute('data-tab-id') ?? el.getAttribute('data-drop-group'))).toEqual([
      'group-1', 'tab-1', 'tab-3', 'tab-2', 'group-2', 'tab-4',
    ]);
  });

  it.each([
    ['before a free tab it is released on', () => tabEl('tab-2'), ['tab-1', 'tab-3', 'tab-2', 'tab-4']],
    ['before the first tab of the group whose label it is released on', () => label('group-2'), ['tab-2', 'tab-1', 'tab-3', 'tab-4']],
    ['to the end when released over nothing', () => null, ['tab-2', 'tab-4', 'tab-1', 'tab-3']],
    ['nowhere when released on one of its own tabs', () => tabEl('tab-3'), ['tab-1', 'tab-2', 'tab-3', 'tab-4']],
  ])('moves the group %s, without collapsing it', (_, over, expected) => {
    dragGroup('group-1', over());
    expect(order()).toEqual(expected);
    expect(useAppStore.getState().tabGroups[0].collapsed).toBe(false);
  });

  it('collapses on a click that was no drag', () => {
    dragGroup('group-1', tabEl('tab-2'), 5);
    expect(order()).toEqual(['tab-1', 'tab-2', 'tab-3', 'tab-4']);
    expect(useAppStore.getState().tabGroups[0].collapsed).toBe(true);
    expect(page.querySelector('[data-tab-id="tab-1"]')).toBeNull();
  });
});

describe('the multi-selection', () => {
  const picked = () => [...page.querySelectorAll('.tab.multi-selected')].map((el) => el.getAttribute('data-tab-id'));

  it('is picked with Ctrl and Shift, and the menu acts on all of it and then empties it', async () => {
    resetStore(withTabs([{}, {}, {}, {}]));
    page = await mount(<TabBar />);
    mouse(tabEl('tab-3'), 'click', { ctrlKey: true });
    expect(picked()).toEqual(['tab-1', 'tab-3']);
    mouse(tabEl('tab-4'), 'click', { shiftKey: true });
    expect(picked()).toEqual(['tab-1', 'tab-3', 'tab-4']);
    expect(useAppStore.getState().activeTabId).toBe('tab-1');
    mouse(tabEl('tab-4'), 'contextmenu', { clientX: 50, clientY: 20 });
    const pin = page.querySelector('.context-menu-item')!;
    expect(pin.textContent).toBe('Закрепить (3)');
    mouse(pin, 'click');
    const pinned = useAppStore.getState().tabs.filter((tab) => tab.pinned).map((tab) => tab.id);
    expect(pinned.sort()).toEqual(['tab-1', 'tab-3', 'tab-4']);
    expect(picked()).toEqual([]);
    expect(page.querySelector('.context-menu')).toBeNull();
  });

  it('is emptied by a plain click, which switches', async () => {
    resetStore(withTabs([{}, {}, {}]));
    page = await mount(<TabBar />);
    mouse(tabEl('tab-2'), 'click', { ctrlKey: true });
    expect(picked()).toEqual(['tab-1', 'tab-2']);
    mouse(tabEl('tab-3'), 'click');
    expect(picked()).toEqual([]);
    expect(useAppStore.getState().activeTabId).toBe('tab-3');
  });
});

describe('menus of the strip', () => {
  const menu = () => page.querySelector('.context-menu');

  it.each([
    ['Escape', () => key(window, { key: 'Escape' })],
    ['a click elsewhere', () => mouse(document.body, 'click')],
  ])('close on %s', async (_, closeIt) => {
    await mountWithGroups();
    mouse(tabEl('tab-2'), 'contextmenu', { clientX: 50, clientY: 20 });
    expect(menu()).not.toBeNull();
    closeIt();
    expect(menu()).toBeNull();
    mouse(label('group-1'), 'contextmenu', { clientX: 50, clientY: 20 });
    expect(menu()).not.toBeNull();
    closeIt();
    expect(menu()).toBeNull();
  });

  it('rename a group in place, recolour it, and delete it once asked', async () => {
    await mountWithGroups();
    const group = () => useAppStore.getState().tabGroups.find((g) => g.id === 'group-1');
    const openMenu = () => mouse(label('group-1'), 'contextmenu', { clientX: 40, clientY: 20 });
    openMenu();
    mouse(menu()!.querySelector('.context-menu-item')!, 'click');
    const field = page.querySelector('.tab-group-rename') as HTMLInputElement;
    expect(field.value).toBe('Work');
    typeInto(field, ' Office ');
    key(field, { key: 'Enter' });
    expect(group()?.name).toBe('Office');
    expect(label('group-1').textContent).toBe('Office');
    openMenu();
    mouse(menu()!.querySelector('[data-color="#16c60c"]')!, 'click');
    expect(group()?.color).toBe('#16c60c');
    expect(menu()).toBeNull();
    openMenu();
    mouse(menu()!.querySelector('.context-menu-item.danger')!, 'click');
    expect(page.querySelector('.confirm-popup-message')!.textContent).toBe('Удалить группу «Office»?');
    expect(group()).toBeDefined();
    mouse(page.querySelectorAll('.confirm-popup button')[1], 'click');
    expect(useAppStore.getState().tabGroups.map((g) => g.id)).toEqual(['group-2']);
  });
});

describe('scrolling the strip', () => {
  it('goes sideways with the wheel', async () => {
    resetStore(withTabs([{}, {}]));
    page = await mount(<TabBar />);
    const strip = page.querySelector('.tab-bar-scroll')!;
    const wheel = new WheelEvent('wheel', { deltaY: 120, bubbles: true, cancelable: true });
    act(() => void strip.dispatchEvent(wheel));
    expect(strip.scrollLeft).toBe(120);
    expect(wheel.defaultPrevented).toBe(true);
  });
});

describe('questions of the strip', () => {
  it('asks before moving files dropped on a tab, and moves them on Yes', async () => {
    resetStore(withTabs([{}, { title: 'Docs', path: '/home/u/Docs' }]));
    const moves: unknown[][] = [];
    useAppStore.setState({
      moveFilesToPath: async (...args: unknown[]) => {
        moves.push(args);
        return true;
      },
    });
    page = await mount(<TabBar />);
    act(() => {
      window.dispatchEvent(new CustomEvent('file-drop-on-tab', { detail: { paths: ['/a/x.txt'], tabTitle: 'Docs', tabPath: '/home/u/Docs' } }));
    });
    expect(page.querySelector('.confirm-popup-message')!.textContent).toBe('Переместить x.txt → "Docs"?');
    expect(moves).toEqual([]);
    mouse(page.querySelectorAll('.confirm-popup button')[1], 'click');
    expect(moves).toEqual([[['/a/x.txt'], '/home/u/Docs']]);
    expect(page.querySelector('.confirm-popup')).toBeNull();
  });

  it('ignores files dropped on the settings tab', async () => {
    resetStore(withTabs([{}]));
    page = await mount(<TabBar />);
    act(() => {
      window.dispatchEvent(new CustomEvent('file-drop-on-tab', { detail: { paths: ['/a'], tabTitle: 'S', tabPath: SETTINGS_PATH } }));
    });
    expect(page.querySelector('.confirm-popup')).toBeNull();
  });

  it('asks before closing the last tab of a group and then deletes the group', async () => {
    await mountWithGroups(['group-1', undefined, 'group-2', 'group-2']);
    const closeFromMenu = (id: string) => {
      mouse(tabEl(id), 'contextmenu', { clientX: 50, clientY: 20 });
      mouse(page.querySelector('.context-menu-item.danger')!, 'click');
    };
    closeFromMenu('tab-3');
    expect(page.querySelector('.confirm-popup')).toBeNull();
    expect(titles()).not.toContain('tab-3');
    closeFromMenu('tab-1');
    expect(page.querySelector('.confirm-popup-message')!.textContent).toBe('Закрыть вкладку: Удалить группу «Work»');
    mouse(page.querySelectorAll('.confirm-popup button')[1], 'click');
    expect(titles()).not.toContain('tab-1');
    expect(useAppStore.getState().tabGroups.map((g) => g.id)).toEqual(['group-2']);
  });
});
