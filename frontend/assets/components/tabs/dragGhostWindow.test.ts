import { callsOf, gate, namesOf, removeShell, scriptShell, type Call } from '../../store/testSupport';
import { DragGhostWindow } from './dragGhostWindow';
import { flush } from '../shared/testSupport';

afterEach(removeShell);

describe('the drag ghost window', () => {
  function ghostShell(creation: Promise<unknown>) {
    return scriptShell({
      'plugin:webview|create_webview_window': () => creation,
      'plugin:window|set_position': () => null,
      'plugin:window|show': () => null,
      'plugin:window|hide': () => null,
      'plugin:window|close': () => null,
    });
  }
  const operations = (calls: Call[]) => namesOf(calls).filter((name) => name.startsWith('plugin:window|'));

  it('opens on the ghost page with the title encoded, as a small transparent pill on top', async () => {
    const calls = ghostShell(Promise.resolve(null));
    new DragGhostWindow('<b>a&b</b> #1', 300, 200, () => 42);
    await flush();
    expect(calls[0].args.options).toMatchObject({
      label: 'tab-ghost-42', url: 'ghost.html#%3Cb%3Ea%26b%3C%2Fb%3E%20%231', x: 300, y: 200, width: 240, height: 44,
      transparent: true, decorations: false, shadow: false, alwaysOnTop: true, skipTaskbar: true, resizable: false, focus: false,
    });
  });

  it('moves at most once per 16 ms and shows itself again after hiding', async () => {
    let now = 1000;
    const calls = ghostShell(Promise.resolve(null));
    const ghost = new DragGhostWindow('t', 0, 0, () => now);
    ghost.update(1, 1);
    now += 10;
    ghost.update(2, 2);
    now += 6;
    ghost.update(3, 3);
    ghost.hide();
    ghost.hide();
    now += 20;
    ghost.update(4, 4);
    await flush();
    expect(operations(calls)).toEqual([
      'plugin:window|set_position', 'plugin:window|set_position', 'plugin:window|hide', 'plugin:window|show', 'plugin:window|set_position',
    ]);
    expect(callsOf(calls, 'plugin:window|set_position').map((args) => args.value)).toEqual([
      { Logical: { x: 1, y: 1 } }, { Logical: { x: 3, y: 3 } }, { Logical: { x: 4, y: 4 } },
    ]);
  });

  it('closes a window whose creation completes after the drag ended, and touches a failed one never again', async () => {
    const late = gate<null>();
    const calls = ghostShell(late.promise);
    const ghost = new DragGhostWindow('t', 0, 0);
    ghost.destroy();
    ghost.destroy();
    late.resolve(null);
    await flush();
    expect(operations(calls)).toEqual(['plugin:window|close', 'plugin:window|close']);

    const failedCalls = ghostShell(Promise.reject('no compositor'));
    const failed = new DragGhostWindow('t', 0, 0);
    await flush();
    failed.update(5, 5);
    failed.hide();
    failed.destroy();
    await flush();
    expect(operations(failedCalls)).toEqual([]);
  });
});
