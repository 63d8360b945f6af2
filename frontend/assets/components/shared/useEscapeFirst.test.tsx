import { key, mount, unmount, unmountAll } from './testSupport';
import { useEscapeFirst } from './useEscapeFirst';

afterEach(unmountAll);

function Layer({ name, closed }: { name: string; closed: string[] }) {
  useEscapeFirst(() => closed.push(name));
  return null;
}

describe('Escape with several layers open', () => {
  it('closes the layer opened last, then the one under it', async () => {
    const closed: string[] = [];
    await mount(<Layer name="dialog" closed={closed} />);
    const menu = await mount(<Layer name="menu" closed={closed} />);
    key(document.body, { key: 'Escape' });
    expect(closed).toEqual(['menu']);
    unmount(menu);
    key(document.body, { key: 'Escape' });
    expect(closed).toEqual(['menu', 'dialog']);
  });
});
