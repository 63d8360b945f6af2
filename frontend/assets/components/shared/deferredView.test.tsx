import { act, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { useAppStore } from '../../store';
import { gate } from '../../store/testSupport';
import { deferredView, loadViewsDrawnAtStart } from './deferredView';
import { mount, mouse, redraw, unmountAll } from './testSupport';

function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return <button type="button" onClick={() => setCount(count + 1)}>{`${label} ${count}`}</button>;
}

afterEach(unmountAll);

// Every view here is made in its test, after the setup has loaded those the page declares.
describe('a view in a chunk of its own', () => {
  it('draws nothing until its chunk is in, then the view', async () => {
    const chunk = gate<typeof Counter>();
    const View = deferredView(() => chunk.promise);
    const page = await mount(<View label="a" />);
    expect(page.textContent).toBe('');
    await act(async () => chunk.resolve(Counter));
    expect(page.textContent).toBe('a 0');
  });

  it('is drawn in the same frame once loaded ahead', async () => {
    const View = deferredView(() => Promise.resolve(Counter));
    await View.load();
    const host = document.body.appendChild(document.createElement('div'));
    const root = createRoot(host);
    // No promise is awaited here: a view that waited for its chunk would still be missing.
    act(() => root.render(<View label="a" />));
    expect(host.textContent).toBe('a 0');
    act(() => root.unmount());
    host.remove();
  });

  it('keeps what it holds when drawn again after its chunk came in', async () => {
    const chunk = gate<typeof Counter>();
    const View = deferredView(() => chunk.promise);
    const page = await mount(<View label="a" />);
    await act(async () => chunk.resolve(Counter));
    mouse(page.querySelector('button')!, 'click');
    redraw(page, <View label="b" />);
    expect(page.textContent).toBe('b 1');
  });

  it('asks for a chunk that failed to load again', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('no chunk')).mockResolvedValue(Counter);
    const View = deferredView(load);
    await expect(View.load()).rejects.toThrow('no chunk');
    await View.load();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('before the first frame, loads those views that the stored state draws', async () => {
    const withTwoPanes = vi.fn(() => Promise.resolve(Counter));
    const withOnePane = vi.fn(() => Promise.resolve(Counter));
    const onRequest = vi.fn(() => Promise.resolve(Counter));
    deferredView(withTwoPanes, (state) => state.dualPane);
    deferredView(withOnePane, (state) => !state.dualPane);
    deferredView(onRequest);
    await loadViewsDrawnAtStart({ ...useAppStore.getState(), dualPane: true });
    expect([withTwoPanes, withOnePane, onRequest].map((load) => load.mock.calls.length)).toEqual([1, 0, 0]);
  });
});
