import { canDropInto, findDropTarget } from './dropRules';

describe('canDropInto', () => {
  it('refuses a drop into a dragged folder or below it, and the empty path', () => {
    expect(canDropInto('/d/a/deep', ['/d/b', '/d/a'])).toBe(false);
    expect(canDropInto('', ['/d/a'])).toBe(false);
    expect(canDropInto('/d/c', ['/d/a', '/d/b'])).toBe(true);
  });
});

describe('findDropTarget', () => {
  const page = () => {
    document.body.innerHTML = `
      <div class="tab" data-tab-id="tab-2"><span id="tab-title">Docs</span></div>
      <div id="pane" data-drop-path="/d/p">
        <div id="row-a" data-file-path="/d/a" data-is-dir="1"><span id="row-a-name">a</span></div>
        <div id="row-b" data-file-path="/d/b" data-is-dir="1"></div>
        <div id="row-file" data-file-path="/d/f.txt"></div>
      </div>
      <div id="list-bg"></div>
      <div id="inner" data-drop-path="/d/a/sub"></div>
      <div id="other" data-drop-path="/e"></div>`;
    return (id: string) => document.getElementById(id)!;
  };

  it.each([
    ['a tab', ['tab-title'], { kind: 'tab', tabId: 'tab-2' }],
    ['a folder row', ['row-b'], { kind: 'folder', path: '/d/b' }],
    ['a file row falls through to its pane', ['row-file'], { kind: 'folder', path: '/d/p' }],
    ['the dragged folder itself falls through to its pane', ['row-a-name'], { kind: 'folder', path: '/d/p' }],
    ['a pane inside the dragged folder gives nothing, the next element wins', ['inner', 'other'], { kind: 'folder', path: '/e' }],
    ['the background', ['list-bg'], null],
  ])('%s', (_, ids, expected) => {
    const byId = page();
    const target = findDropTarget(ids.map(byId), ['/d/a']);
    expect(target && { ...target, element: undefined }).toEqual(expected && { ...expected, element: undefined });
  });
});
