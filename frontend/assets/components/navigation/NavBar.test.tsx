import { act } from 'react';
import { useAppStore } from '../../store';
import { NavBar } from './NavBar';
import { key, mount, mouse, resetStore, typeInto, unmountAll, withTabs } from '../shared/testSupport';
import { callsOf, scriptShell, type Call } from '../../store/testSupport';

let page: HTMLDivElement;
let calls: Call[];
const navigations: string[] = [];
const typedPaths: string[] = [];
const searches: unknown[][] = [];
let cleared = 0;

beforeEach(async () => {
  calls = scriptShell({ 'plugin:clipboard-manager|write_text': () => null });
  resetStore(withTabs([{ path: '/home/ann/docs', history: ['/home/ann', '/home/ann/docs'], historyIndex: 1 }]));
  navigations.length = 0;
  typedPaths.length = 0;
  searches.length = 0;
  cleared = 0;
  useAppStore.setState({
    navigateTo: async (path: string) => void navigations.push(path),
    goToTypedPath: async (path: string) => {
      typedPaths.push(path);
      return path.startsWith('/gone') ? `Path does not exist: ${path}` : null;
    },
    searchFiles: async (...args: unknown[]) => void searches.push(args),
    clearSearch: () => void (cleared += 1),
  });
  page = await mount(<NavBar />);
});

afterEach(unmountAll);

const addressField = () => page.querySelector('.breadcrumb-edit-input') as HTMLInputElement;

function editAddress() {
  mouse(page.querySelector('.breadcrumb')!, 'click');
  return addressField();
}

describe('the address bar', () => {
  it('opens a crumb on click and turns into a field holding the path on a click beside the crumbs', () => {
    const items = [...page.querySelectorAll('.breadcrumb-item')];
    expect(items.map((el) => el.textContent)).toEqual(['/', 'home', 'ann', 'docs']);
    mouse(items[2], 'click');
    expect(navigations).toEqual(['/home/ann']);
    expect(addressField()).toBeNull();
    expect(editAddress().value).toBe('/home/ann/docs');
    expect(document.activeElement).toBe(addressField());
  });

  it('goes to the trimmed text on Enter as a typed path and leaves edit mode', async () => {
    const field = editAddress();
    typeInto(field, '  /srv/share  ');
    await act(async () => field.form!.requestSubmit());
    expect(typedPaths).toEqual(['/srv/share']);
    expect(addressField()).toBeNull();
  });

  it('keeps a refused text in the field with the reason until the text changes', async () => {
    const field = editAddress();
    typeInto(field, '/gone/away');
    await act(async () => field.form!.requestSubmit());
    expect(addressField().value).toBe('/gone/away');
    expect(page.querySelector('[data-testid="address-refusal"]')!.textContent).toBe('Path does not exist: /gone/away');
    typeInto(addressField(), '/gone/awa');
    expect(page.querySelector('[data-testid="address-refusal"]')).toBeNull();
    expect(addressField().value).toBe('/gone/awa');
  });

  it.each([
    ['a blank text', (field: HTMLInputElement) => {
      typeInto(field, '   ');
      act(() => field.form!.requestSubmit());
    }],
    ['Escape', (field: HTMLInputElement) => key(field, { key: 'Escape' })],
  ])('navigates nowhere after %s', (_, leave) => {
    leave(editAddress());
    expect([navigations, typedPaths]).toEqual([[], []]);
    expect(addressField()).toBeNull();
  });

  it('copies the selection by the physical key, under another layout and with Caps Lock', () => {
    const field = editAddress();
    field.setSelectionRange(5, 9);
    key(field, { key: 'с', code: 'KeyC', ctrlKey: true });
    key(field, { key: 'C', code: 'KeyC', ctrlKey: true });
    const written = callsOf(calls, 'plugin:clipboard-manager|write_text').map((args) => args.text);
    expect(written).toEqual(['/ann', '/ann']);
    expect(useAppStore.getState().toast).toBe('/ann');
  });

  it('cuts only a selected part, and copies the whole text without a selection', () => {
    const field = editAddress();
    field.setSelectionRange(9, 14);
    key(field, { key: 'ч', code: 'KeyX', ctrlKey: true });
    expect(addressField().value).toBe('/home/ann');
    addressField().setSelectionRange(3, 3);
    key(addressField(), { key: 'x', code: 'KeyX', ctrlKey: true });
    expect(addressField().value).toBe('/home/ann');
    const written = callsOf(calls, 'plugin:clipboard-manager|write_text').map((args) => args.text);
    expect(written).toEqual(['/docs', '/home/ann']);
  });
});

describe('the search box', () => {
  const searchField = () => page.querySelector('.search-box input') as HTMLInputElement;
  const submit = () => act(() => (page.querySelector('.search-box') as HTMLFormElement).requestSubmit());

  it('names the shown folder, and searches only on Enter', () => {
    expect(searchField().placeholder).toMatch(/ docs$/);
    typeInto(searchField(), 'report');
    expect(searches).toEqual([]);
    submit();
    expect(searches).toEqual([['report', {}]]);
  });

  it('clears instead of searching for a blank text without filters, and sends a blank text with a filter', () => {
    typeInto(searchField(), '  ');
    submit();
    expect([searches.length, cleared]).toEqual([0, 1]);
    const filterButton = page.querySelector('.nav-bar > button:last-child')!;
    mouse(filterButton, 'click');
    const chip = page.querySelector('.search-filter-chip') as HTMLElement;
    mouse(chip, 'click');
    expect(filterButton.className).toBe('nav-btn active has-filters');
    submit();
    expect(searches).toEqual([['  ', { fileTypes: ['jpg', 'jpeg', 'png', 'gif', 'svg', 'webp', 'bmp', 'ico', 'tiff'] }]]);
  });

  it('takes typed and picked dates, shows an empty date field empty, and applies them with one click', () => {
    typeInto(searchField(), 'scan');
    mouse(page.querySelector('.nav-bar > button:last-child')!, 'click');
    const [from, to] = [...page.querySelectorAll<HTMLInputElement>('.search-filter-date')];
    expect([from.value, from.placeholder]).toEqual(['', 'YYYY-MM-DD']);
    typeInto(to, '20201217');
    expect(to.value).toBe('2020-12-17');
    typeInto(from, '2027-12-1');
    expect(from.className).toContain('invalid');
    const apply = () => mouse(page.querySelector('.search-filter-btn-primary')!, 'click');
    apply();
    expect(searches.at(-1)).toEqual(['scan', { dateTo: '2020-12-17' }]);

    typeInto(from, '2027-12-01');
    mouse(page.querySelectorAll('.search-filter-date-pick')[0], 'click');
    mouse(page.querySelector('.search-filter-calendar [data-date="2027-12-16"]')!, 'click');
    expect(page.querySelector('.search-filter-calendar')).toBeNull();
    expect(from.value).toBe('2027-12-16');
    apply();
    expect(searches.at(-1)).toEqual(['scan', { dateFrom: '2027-12-16', dateTo: '2020-12-17' }]);
  });

  it('lets go of its text when the search ends in its own tab, and keeps it when another tab is opened', () => {
    const searchFor = (text: string) => {
      typeInto(searchField(), text);
      submit();
      act(() => useAppStore.setState({ searchQuery: text }));
    };
    searchFor('report');
    // What a folder opened or revealed from the results does to the search.
    act(() => useAppStore.setState({ searchQuery: '' }));
    expect(searchField().value).toBe('');
    const [tab] = useAppStore.getState().tabs;
    act(() => useAppStore.setState({ tabs: [tab, { ...tab, id: 'other' }] }));
    searchFor('draft');
    act(() => useAppStore.setState({ activeTabId: 'other', searchQuery: '' }));
    expect(searchField().value).toBe('draft');
  });
});

describe('the closed-tab history', () => {
  const reopened: number[] = [];
  const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  const reopenButton = () => page.querySelector('.tab-history-wrapper .nav-btn') as HTMLButtonElement;
  const arrow = () => page.querySelector('.tab-history-arrow') as HTMLButtonElement;
  const lines = () => [...page.querySelectorAll('.tab-history-dropdown .context-menu-item')] as HTMLElement[];

  beforeEach(() => {
    reopened.length = 0;
    act(() => useAppStore.setState({ reopenTab: (index: number) => void reopened.push(index) }));
  });

  it('stays disabled while every closed tab is older than the retention', () => {
    act(() => useAppStore.setState({ historyRetentionDays: 30, closedTabs: [{ title: 'old', path: '/old', closedAt: daysAgo(31) }] }));
    expect([reopenButton().disabled, arrow().disabled]).toEqual([true, true]);
  });

  it('reopens by the index in the full list, closing the short list and keeping the full one open', () => {
    const closedTabs = [
      { title: '', path: '/srv/old', closedAt: daysAgo(40) },
      ...Array.from({ length: 11 }, (_, i) => ({ title: i === 0 ? '' : `t${i}`, path: `/p/n${i}`, closedAt: daysAgo(1) })),
    ];
    act(() => useAppStore.setState({ historyRetentionDays: 30, closedTabs }));
    mouse(arrow(), 'click');
    expect(lines().map((line) => line.textContent)).toHaveLength(11);
    expect(lines()[0].textContent).toBe('n0');
    mouse(lines()[1], 'click');
    expect(reopened).toEqual([2]);
    expect(page.querySelector('.tab-history-dropdown')).toBeNull();

    mouse(arrow(), 'click');
    mouse(lines().at(-1)!, 'click');
    expect(page.querySelector('.context-menu-label')!.textContent).toMatch(/\(11\)$/);
    expect(lines()).toHaveLength(12);
    mouse(lines()[10], 'click');
    expect(reopened).toEqual([2, 11]);
    expect(page.querySelector('.tab-history-dropdown')).not.toBeNull();
    mouse(document.body, 'click');
    expect(page.querySelector('.tab-history-dropdown')).toBeNull();
  });
});
