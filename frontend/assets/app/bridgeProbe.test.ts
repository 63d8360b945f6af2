import { probeBridge, type Invoke } from './bridgeProbe';

// A fake bridge answering from a table; a missing name rejects as the dispatcher does.
function fakeInvoke(answers: Record<string, unknown>, calls: Array<[string, unknown]> = []): Invoke {
  return (<T,>(name: string, args?: Record<string, unknown>) => {
    calls.push([name, args]);
    if (!(name in answers)) return Promise.reject(`Command ${name} not found`);
    const answer = answers[name];
    return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer as T);
  }) as Invoke;
}

const home = { name: 'Home', path: '/home/u', icon: 'user' };
const entry = { name: 'a.txt', path: '/home/u/a.txt', is_dir: false, size: 1, modified: '' };

describe('probeBridge', () => {
  it('asks about the unclean exit in "main" only', async () => {
    const answers = { check_unclean_exit: true, load_session: null, get_quick_access: [home], read_directory: [] };
    expect((await probeBridge(fakeInvoke(answers), 'main')).uncleanExit).toEqual({ ok: true, value: true });
    const calls: Array<[string, unknown]> = [];
    expect((await probeBridge(fakeInvoke(answers, calls), 'detached-1')).uncleanExit).toBeUndefined();
    expect(calls.map(([name]) => name)).not.toContain('check_unclean_exit');
  });

  it('lists the first quick-access folder without hidden entries', async () => {
    const calls: Array<[string, unknown]> = [];
    const answers = { load_session: '{}', get_quick_access: [home], read_directory: [entry] };
    const report = await probeBridge(fakeInvoke(answers, calls), 'detached-1');
    expect(report.folder).toBe('/home/u');
    expect(report.entries).toEqual({ ok: true, value: [entry] });
    expect(calls).toContainEqual(['read_directory', { path: '/home/u', showHidden: false }]);
  });

  it.each([
    ['an empty quick-access list', []],
    ['a failing quick-access call', new Error('boom')],
  ])('falls back to the first drive after %s', async (_, quickAccess) => {
    const answers = { load_session: null, get_quick_access: quickAccess, get_drives: [{ name: 'Disk', path: '/' }], read_directory: [] };
    expect((await probeBridge(fakeInvoke(answers), 'main')).folder).toBe('/');
  });

  it('keeps each failure as its own text and still runs the other calls', async () => {
    const report = await probeBridge(fakeInvoke({ get_quick_access: [home], read_directory: new Error('Permission denied (os error 13)') }), 'main');
    expect(report.uncleanExit).toEqual({ ok: false, error: 'Command check_unclean_exit not found' });
    expect(report.session).toEqual({ ok: false, error: 'Command load_session not found' });
    expect(report.entries).toEqual({ ok: false, error: 'Permission denied (os error 13)' });
  });

  it('reports that nothing can be listed when there is no folder at all', async () => {
    const report = await probeBridge(fakeInvoke({ load_session: null, get_quick_access: [], get_drives: [] }), 'main');
    expect(report.folder).toBeNull();
    expect(report.entries.ok).toBe(false);
  });
});
