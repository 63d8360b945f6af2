import { act } from 'react';
import { type ClickToOpen, useAppStore } from '../../store';
import type { FileEntry } from '../../lib/records';
import { callsOf, fileEntry, fileOp, folderEntry, gate, scriptShell } from '../../store/testSupport';
import { SecondPane } from './SecondPane';
import { flush, mount, mouse, storeShowing, unmountAll } from '../shared/testSupport';

afterEach(unmountAll);

describe('SecondPane', () => {
  const listing = [fileEntry('/p/b.txt', { size: 3 }), folderEntry('/p/Zeta'), fileEntry('/p/A.txt'), folderEntry('/p/alpha')];

  const names = (container: Element) => [...container.querySelectorAll('.file-row .file-name')].map((n) => n.textContent);

  it('lists its folder with folders first, by name regardless of case', async () => {
    const calls = scriptShell({ read_directory: () => listing });
    storeShowing('/d', [], { secondPanePath: '/p', showHidden: true });
    const container = await mount(<SecondPane />);
    await flush();
    expect(names(container)).toEqual(['alpha', 'Zeta', 'A.txt', 'b.txt']);
    expect(calls).toEqual([{ name: 'read_directory', args: { path: '/p', showHidden: true } }]);
    expect(container.querySelector('[data-testid="second-pane"]')!.getAttribute('data-drop-path')).toBe('/p');
  });

  it('shows the error of a failed listing above an empty list', async () => {
    scriptShell({
      read_directory: () => {
        throw 'Cannot read directory: No such file or directory (os error 2)';
      },
    });
    storeShowing('/d', [], { secondPanePath: '/gone' });
    const container = await mount(<SecondPane />);
    await flush();
    expect(container.querySelector('.second-pane-error')!.textContent).toBe('Cannot read directory: No such file or directory (os error 2)');
    expect(names(container)).toEqual([]);
  });

  it.each<[ClickToOpen, string, string]>([
    ['single', 'click', '/p/alpha'],
    ['double', 'click', '/p'],
    ['double', 'dblclick', '/p/alpha'],
  ])('in the %s-click mode a %s on a folder row opens it in the pane: %s', async (mode, type, expected) => {
    scriptShell({ read_directory: () => listing });
    storeShowing('/d', [], { secondPanePath: '/p', clickToOpen: mode });
    const container = await mount(<SecondPane />);
    await flush();
    mouse(container.querySelector('[data-file-path="/p/alpha"]')!, type);
    expect(useAppStore.getState().secondPanePath).toBe(expected);
  });

  it('lists again when an operation starts and when it ends', async () => {
    const calls = scriptShell({ read_directory: () => listing });
    storeShowing('/d', [], { secondPanePath: '/p' });
    await mount(<SecondPane />);
    await flush();
    act(() => useAppStore.setState({ fileOp: fileOp() }));
    await flush();
    act(() => useAppStore.setState({ fileOp: { ...fileOp(), files_done: 5 } }));
    await flush();
    act(() => useAppStore.setState({ fileOp: null }));
    await flush();
    expect(callsOf(calls, 'read_directory')).toHaveLength(3);
  });

  it('lists again after an undo took an item out of its folder', async () => {
    let onDisk = [fileEntry('/p/red-blue.png')];
    scriptShell({
      read_directory: ({ path }) => (path === '/p' ? onDisk : []),
      transfer_items: () => {
        onDisk = [];
        return { cancelled: false, skipped: 0 };
      },
    });
    storeShowing('/d', [], {
      secondPanePath: '/p',
      undoStack: [{ type: 'move', items: [{ path: '/p/red-blue.png', identity: '1:2', fromDir: '/d', name: 'red-blue.png' }] }],
    });
    const container = await mount(<SecondPane />);
    await flush();
    expect(names(container)).toEqual(['red-blue.png']);
    await act(() => useAppStore.getState().undo());
    await flush();
    expect(names(container)).toEqual([]);
  });

  it('shows the newer of two listings of its folder that answer out of order', async () => {
    const answers = [gate<FileEntry[]>(), gate<FileEntry[]>()];
    let asked = 0;
    scriptShell({ read_directory: () => answers[asked++].promise });
    storeShowing('/d', [], { secondPanePath: '/p', showHidden: false });
    const container = await mount(<SecondPane />);
    act(() => useAppStore.setState({ showHidden: true }));
    expect(asked).toBe(2);
    answers[1].resolve([fileEntry('/p/.hidden'), fileEntry('/p/shown.txt')]);
    await flush();
    answers[0].resolve([fileEntry('/p/shown.txt')]);
    await flush();
    expect(names(container)).toEqual(['.hidden', 'shown.txt']);
  });

  it('draws its path as a path, left to right, so that a long one is cut at its start', async () => {
    scriptShell({ read_directory: () => [] });
    storeShowing('/d', [], { secondPanePath: '/home/me/Documents/with space' });
    const container = await mount(<SecondPane />);
    const path = container.querySelector('.second-pane-path')!;
    expect(path.querySelector('bdi')!.getAttribute('dir')).toBe('ltr');
    expect(path.textContent).toBe('/home/me/Documents/with space');
  });

  it('goes up to the parent folder, and stays at a root', async () => {
    scriptShell({ read_directory: () => [], get_parent_path: ({ path }) => (path === '/p' ? '/' : null) });
    storeShowing('/d', [], { secondPanePath: '/p' });
    const container = await mount(<SecondPane />);
    const up = () => mouse(container.querySelector('.second-pane-header button')!, 'click');
    up();
    await flush();
    expect(useAppStore.getState().secondPanePath).toBe('/');
    up();
    await flush();
    expect(useAppStore.getState().secondPanePath).toBe('/');
  });
});
