import { act } from 'react';
import { vi } from 'vitest';
import { useAppStore } from '../../store';
import { fileEntry, scriptShell } from '../../store/testSupport';
import { SETTINGS_PATH } from '../../store/defaults';
import { NavBar } from '../navigation/NavBar';
import { StatusBar } from '../statusBar/StatusBar';
import { Toolbar } from './Toolbar';
import { key, mount, mouse, resetStore, typeInto, unmountAll, withTabs } from '../shared/testSupport';

let page: HTMLDivElement;
const created: [string, string][] = [];

beforeEach(async () => {
  scriptShell();
  resetStore(withTabs([{ path: '/home/ann', title: 'ann' }]));
  created.length = 0;
  useAppStore.setState({
    createNewFolder: async (name: string) => void created.push(['folder', name]),
    createNewFile: async (name: string) => void created.push(['file', name]),
  });
});

afterEach(unmountAll);

const sections = () => [...page.querySelector('.toolbar')!.children].map((el) => el.getAttribute('data-toolbar-key') ?? el.className);
const nameField = () => page.querySelector('.dialog-input') as HTMLInputElement;
const extSelect = () => page.querySelector('.create-ext-select') as HTMLSelectElement;
const submitDialog = () => act(() => (page.querySelector('form.dialog') as HTMLFormElement).requestSubmit());

function openCreate(id: string) {
  mouse(page.querySelector('[data-dropdown="create"] .toolbar-btn')!, 'click');
  mouse(page.querySelector(`[data-create-id="${id}"]`)!, 'click');
}

describe('toolbar layout', () => {
  it('starts with the spacer when every left item is off, and leaves only settings with all off', async () => {
    const config = useAppStore.getState().toolbarConfig;
    useAppStore.setState({ toolbarConfig: { ...config, create: false, clipboard: false, sort: false, view: false, filter: false } });
    page = await mount(<Toolbar />);
    expect(sections()[0]).toBe('toolbar-spacer');
    act(() => useAppStore.setState({ toolbarConfig: Object.fromEntries(Object.keys(config).map((k) => [k, false])) }));
    expect(sections()).toEqual(['toolbar-spacer', 'toolbar-divider', 'toolbar-btn']);
  });

  it('keeps a right item on the right after it was dragged onto a left one', async () => {
    page = await mount(<Toolbar />);
    const target = page.querySelector('[data-toolbar-key="create"] .toolbar-btn')!;
    document.elementsFromPoint = () => [target];
    mouse(page.querySelector('[data-toolbar-key="bookmark"] .toolbar-btn')!, 'mousedown', { button: 0, clientX: 500, clientY: 10 });
    mouse(document, 'mousemove', { clientX: 20, clientY: 10 });
    expect(page.querySelector('[data-toolbar-key="create"]')!.classList.contains('drop-target')).toBe(true);
    mouse(document, 'mouseup', { clientX: 20, clientY: 10 });
    expect(useAppStore.getState().toolbarOrder[0]).toBe('bookmark');
    const order = sections();
    expect(order.indexOf('bookmark')).toBeGreaterThan(order.indexOf('toolbar-spacer'));
  });

  it('enables paste for a filled clipboard without selection, and rename for exactly one item', async () => {
    const entry = fileEntry('/home/ann/a.txt');
    useAppStore.setState({ clipboard: { items: [entry], operation: 'copy' } });
    page = await mount(<Toolbar />);
    const button = (tip: string) => page.querySelector(`[data-tip^="${tip}"]`) as HTMLButtonElement;
    expect([button('Вставить').disabled, button('Копировать').disabled, button('Переименовать').disabled]).toEqual([false, true, true]);
    const renames: unknown[] = [];
    window.addEventListener('start-rename', (event) => renames.push((event as CustomEvent).detail), { once: true });
    act(() => useAppStore.setState({ selectedFiles: [entry] }));
    mouse(button('Переименовать'), 'click');
    expect(renames).toEqual([entry]);
  });

  it('shows the page\'s own tips, none over an open drop-down, and no native tooltip', async () => {
    page = await mount(<Toolbar />);
    const sort = page.querySelector('[data-dropdown="sort"] .toolbar-btn')!;
    expect(sort.getAttribute('data-tip')).toBe('Сортировка');
    mouse(sort, 'click');
    expect(sort.hasAttribute('data-tip')).toBe(false);
    expect(sort.getAttribute('aria-label')).toBe('Сортировка');
    mouse(document.body, 'click');
    expect(sort.getAttribute('data-tip')).toBe('Сортировка');
    expect(page.querySelectorAll('[title]')).toHaveLength(0);
  });

  it('keeps one drop-down open at a time and closes it on a click outside, not inside', async () => {
    page = await mount(<Toolbar />);
    mouse(page.querySelector('[data-dropdown="sort"] .toolbar-btn')!, 'click');
    mouse(page.querySelector('[data-dropdown="sort"] .context-menu-item')!, 'click');
    expect(page.querySelector('[data-dropdown="sort"] .toolbar-dropdown')).not.toBeNull();
    mouse(page.querySelector('[data-dropdown="view"] .toolbar-btn')!, 'click');
    expect([...page.querySelectorAll('[data-dropdown]')].filter((el) => el.querySelector('.toolbar-dropdown')).map((el) => el.getAttribute('data-dropdown'))).toEqual(['view']);
    mouse(document.body, 'click');
    expect(page.querySelector('.toolbar-dropdown')).toBeNull();
  });

  it.each([
    ['create', '.toolbar-btn'],
    ['sort', '.toolbar-btn'],
    ['view', '.toolbar-btn'],
    ['filter', '.custom-filter-input'],
  ])('closes the %s drop-down on Escape from %s, unseen by other keys, with the focus on its button', async (name, focused) => {
    page = await mount(<Toolbar />);
    const button = page.querySelector<HTMLButtonElement>(`[data-dropdown="${name}"] .toolbar-btn`)!;
    mouse(button, 'click');
    page.querySelector<HTMLElement>(`[data-dropdown="${name}"] ${focused}`)!.focus();
    const other = vi.fn();
    window.addEventListener('keydown', other);
    key(document.activeElement!, { key: 'Escape' });
    window.removeEventListener('keydown', other);
    expect(page.querySelector('.toolbar-dropdown')).toBeNull();
    expect(other).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(button);
  });
});

describe('the create dialog', () => {
  it('offers the item default name split into name and extension', async () => {
    page = await mount(<Toolbar />);
    openCreate('xlsx');
    expect([nameField().value, extSelect().value]).toEqual(['Таблица', 'xlsx']);
    expect(page.querySelector('.toolbar-dropdown')).toBeNull();
    submitDialog();
    expect(created).toEqual([['file', 'Таблица.xlsx']]);
    expect(page.querySelector('.dialog')).toBeNull();
  });

  it('takes a typed extension when the field is left, with an extra choice for an unknown one', async () => {
    page = await mount(<Toolbar />);
    openCreate('txt');
    typeInto(nameField(), 'report.PDF');
    act(() => nameField().dispatchEvent(new FocusEvent('focusout', { bubbles: true })));
    expect([nameField().value, extSelect().value, extSelect().options[0].textContent]).toEqual(['report', 'pdf', '.pdf']);
    expect(page.querySelector('.create-preview')!.textContent).toBe('report.pdf');
  });

  it('keeps a name whose only dot starts it, and adds the chosen extension', async () => {
    page = await mount(<Toolbar />);
    openCreate('txt');
    typeInto(nameField(), '.gitignore');
    act(() => nameField().dispatchEvent(new FocusEvent('focusout', { bubbles: true })));
    expect(nameField().value).toBe('.gitignore');
    submitDialog();
    expect(created).toEqual([['file', '.gitignore.txt']]);
  });

  it.each(['   ', '../outside', 'a/b', '..'])('creates nothing for the folder name %j', async (name) => {
    page = await mount(<Toolbar />);
    act(() => void window.dispatchEvent(new CustomEvent('show-create-dialog', { detail: 'folder' })));
    expect(nameField().value).toBe('Новая папка');
    typeInto(nameField(), name);
    submitDialog();
    expect(created).toEqual([]);
    expect(page.querySelector('.dialog')).not.toBeNull();
  });

  it('opens a file dialog for any other request and closes on the overlay without creating', async () => {
    page = await mount(<Toolbar />);
    act(() => void window.dispatchEvent(new CustomEvent('show-create-dialog', { detail: 'file' })));
    expect([nameField().value, extSelect().value]).toEqual(['Новый документ', 'txt']);
    key(nameField(), { key: 'Escape' });
    expect(page.querySelector('.dialog')).not.toBeNull();
    mouse(page.querySelector('.dialog-overlay')!, 'click');
    expect(page.querySelector('.dialog')).toBeNull();
    expect(created).toEqual([]);
  });
});

describe('on the settings tab', () => {
  it('offers no folder actions and shows nothing of the folder left before', async () => {
    resetStore(withTabs([{ path: '/home/ann', title: 'ann' }, { path: SETTINGS_PATH, title: 'Settings' }]));
    useAppStore.setState({ files: [fileEntry('/home/ann/a.txt', { size: 10 })] });
    const clipboard = { items: [fileEntry('/home/ann/a.txt')], operation: 'copy' as const };
    page = await mount(
      <>
        <NavBar />
        <Toolbar />
        <StatusBar />
      </>,
    );
    const dropdownsDisabled = () =>
      ['create', 'sort', 'view', 'filter'].map((key) => page.querySelector<HTMLButtonElement>(`[data-dropdown="${key}"] .toolbar-btn`)!.disabled);
    const search = () => page.querySelector<HTMLInputElement>('.search-box input')!;
    expect(dropdownsDisabled()).toEqual([false, false, false, false]);
    expect(search().placeholder).toBe('Поиск в ann');
    expect(page.querySelector('[data-testid="status-items"]')!.textContent).toBe('1 элем. | 10 Б');

    act(() => useAppStore.setState({ activeTabId: 'tab-2', clipboard }));
    expect(dropdownsDisabled()).toEqual([true, true, true, true]);
    expect(page.querySelector<HTMLButtonElement>('[data-tip^="Вставить"]')!.disabled).toBe(true);
    expect([search().disabled, search().placeholder]).toEqual([true, '']);
    expect(page.querySelector('[data-testid="status-items"]')!.textContent).toBe('');
    expect(page.querySelector('.status-bar-calc')).toBeNull();
  });
});
