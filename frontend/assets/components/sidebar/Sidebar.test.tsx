import { act } from 'react';
import { useAppStore } from '../../store';
import { Sidebar } from './Sidebar';
import { mount, mouse, resetStore, unmountAll, withTabs } from '../shared/testSupport';
import { scriptShell, type Call } from '../../store/testSupport';

let page: HTMLDivElement;
let calls: Call[];
const navigations: string[] = [];
const newTabs: string[] = [];

const quickAccess = [
  { name: 'Home', path: '/home/ann', icon: 'home' },
  { name: 'Downloads', path: '/home/ann/Downloads', icon: 'download' },
  { name: 'Music', path: '/home/ann/Music', icon: 'music' },
];

beforeEach(async () => {
  calls = scriptShell({ 'plugin:clipboard-manager|write_text': () => null });
  resetStore(withTabs([{ path: '/home/ann/Downloads' }]));
  navigations.length = 0;
  newTabs.length = 0;
  useAppStore.setState({
    quickAccess,
    drives: [{ name: '/', path: '/', total_space: 0, free_space: 0, drive_type: 'local' }],
    bookmarks: [{ path: '/srv/share', name: 'Share', icon: 'bookmark' }],
    recentPaths: ['/home/ann/Downloads', 'gdrive://1AbC'],
    navigateTo: async (path: string) => void navigations.push(path),
    openInNewTab: (path: string) => void newTabs.push(path),
  });
  page = await mount(<Sidebar />);
});

afterEach(unmountAll);

const items = (section: string) => [...page.querySelectorAll(`[data-section="${section}"] .sidebar-item`)] as HTMLElement[];
const names = (section: string) => items(section).map((el) => el.textContent);

describe('sidebar items', () => {
  it('marks the active folder, opens a place on click and in a new tab on the middle button', () => {
    const downloads = items('quickAccess')[1];
    expect(downloads.classList.contains('active')).toBe(true);
    expect(downloads.getAttribute('data-drop-path')).toBe('/home/ann/Downloads');
    mouse(items('recent')[1], 'click');
    mouse(items('drives')[0], 'mousedown', { button: 1 });
    expect(navigations).toEqual(['gdrive://1AbC']);
    expect(newTabs).toEqual(['/']);
    expect(names('recent')).toEqual(['Downloads', '1AbC']);
  });

  it('shows a collapsed section as its header only, so its items are no drop targets', () => {
    mouse(page.querySelector('[data-section="quickAccess"] .sidebar-section-toggle')!, 'click');
    expect(useAppStore.getState().sidebarCollapsed_sections.quickAccess).toBe(true);
    expect(items('quickAccess')).toEqual([]);
    expect(page.querySelector('[data-drop-path="/home/ann"]')).toBeNull();
  });

  it('drops the bookmark section with its last bookmark, and the cloud item asks for settings while signed out', () => {
    const sections: string[] = [];
    useAppStore.setState({ openSettings: (section?: string) => void sections.push(section ?? '') });
    mouse(items('googleDrive')[0], 'click');
    mouse(page.querySelector('[data-testid="cloud-settings"]')!, 'click');
    expect(sections).toEqual(['cloud', 'cloud']);
    expect(useAppStore.getState().sidebarCollapsed_sections.googleDrive).not.toBe(true);
    act(() => useAppStore.getState().removeBookmark('/srv/share'));
    expect(page.querySelector('[data-section="bookmarks"]')).toBeNull();
  });

  it('offers the drive root once signed in, without a drop target or a path to copy', () => {
    act(() => useAppStore.setState({ googleDrive: { ...useAppStore.getState().googleDrive, connected: true, accessToken: 'a' } }));
    const [cloud] = items('googleDrive');
    expect(cloud.textContent).toBe('Google Drive');
    expect(cloud.getAttribute('title')).toBe('Google Drive');
    expect(cloud.hasAttribute('data-drop-path')).toBe(false);
    mouse(cloud, 'click');
    expect(navigations).toEqual(['gdrive://root']);
    mouse(cloud, 'contextmenu', { clientX: 10, clientY: 10 });
    expect(page.querySelectorAll('.context-menu .context-menu-item')).toHaveLength(3);
  });
});

describe('the item menu', () => {
  it('copies a path and removes a bookmark', async () => {
    mouse(items('bookmarks')[0], 'contextmenu', { clientX: 10, clientY: 10 });
    const entries = [...page.querySelectorAll('.context-menu .context-menu-item')] as HTMLElement[];
    expect(entries.map((el) => el.classList.contains('danger'))).toEqual([false, false, false, false, true]);
    mouse(entries[3], 'click');
    expect(calls.find((c) => c.name === 'plugin:clipboard-manager|write_text')!.args).toEqual({ text: '/srv/share' });
    expect(page.querySelector('.context-menu')).toBeNull();
    mouse(items('bookmarks')[0], 'contextmenu', { clientX: 10, clientY: 10 });
    mouse(page.querySelector('.context-menu .danger')!, 'click');
    expect(useAppStore.getState().bookmarks).toEqual([]);
  });
});

describe('reordering quick access', () => {
  function dragGrip(from: number, over: HTMLElement | null, dy: number) {
    document.elementsFromPoint = () => (over ? [over] : []);
    mouse(items('quickAccess')[from].querySelector('.sidebar-grip')!, 'mousedown', { button: 0, clientX: 10, clientY: 100 });
    mouse(document, 'mousemove', { clientX: 10, clientY: 100 + dy });
  }

  it('moves the dragged entry to the position of the item it is released over', () => {
    dragGrip(0, items('quickAccess')[2], 40);
    expect(items('quickAccess')[2].classList.contains('drop-target')).toBe(true);
    expect(page.querySelector('.drag-ghost')!.textContent).toBe('Home');
    mouse(document, 'mouseup', { clientX: 10, clientY: 140 });
    expect(names('quickAccess')).toEqual(['Downloads', 'Music', 'Home']);
    expect(page.querySelector('.drag-ghost')).toBeNull();
    expect(navigations).toEqual([]);
  });

  it.each([
    ['a move of 5 px', 5, () => items('quickAccess')[2]],
    ['a release over another section', 40, () => items('drives')[0]],
  ])('changes nothing after %s', (_, dy, over) => {
    dragGrip(0, over(), dy);
    mouse(document, 'mouseup', { clientX: 10, clientY: 100 + dy });
    expect(names('quickAccess')).toEqual(['Home', 'Downloads', 'Music']);
  });

  it('does not drag from a press beside the grip', () => {
    document.elementsFromPoint = () => [items('quickAccess')[2]];
    mouse(items('quickAccess')[0], 'mousedown', { button: 0, clientX: 10, clientY: 100 });
    mouse(document, 'mousemove', { clientX: 10, clientY: 160 });
    mouse(document, 'mouseup', { clientX: 10, clientY: 160 });
    expect(names('quickAccess')).toEqual(['Home', 'Downloads', 'Music']);
  });
});
