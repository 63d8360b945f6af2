import { shortcutFor } from './globalShortcuts';

const press = (key: string, change: Partial<KeyboardEventInit> = {}) =>
  shortcutFor({ key, code: '', ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...change });

describe('shortcutFor', () => {
  it.each([
    ['Ctrl+C', press('c', { ctrlKey: true, code: 'KeyC' }), 'copy', true],
    ['Meta+X', press('x', { metaKey: true, code: 'KeyX' }), 'cut', true],
    ['Ctrl+V with Caps Lock', press('V', { ctrlKey: true, code: 'KeyV' }), 'paste', true],
    ['Ctrl+A under a Cyrillic layout', press('ф', { ctrlKey: true, code: 'KeyA' }), 'selectAll', true],
    ['Ctrl+Z under a Greek layout', press('ζ', { ctrlKey: true, code: 'KeyZ' }), 'undo', true],
    ['Ctrl+C typed as c on a layout that moves it', press('c', { ctrlKey: true, code: 'KeyI' }), 'copy', true],
    ['Ctrl+R', press('r', { ctrlKey: true, code: 'KeyR' }), 'refresh', true],
    ['F5', press('F5'), 'refresh', true],
    ['Ctrl+T', press('t', { ctrlKey: true, code: 'KeyT' }), 'newTab', true],
    ['Ctrl+W', press('w', { ctrlKey: true, code: 'KeyW' }), 'closeTab', true],
    ['Delete', press('Delete'), 'delete', false],
    ['Shift+Delete', press('Delete', { shiftKey: true }), 'deleteForever', false],
    ['Backspace', press('Backspace'), 'back', false],
    ['Alt+Left', press('ArrowLeft', { altKey: true }), 'back', false],
    ['Alt+Right', press('ArrowRight', { altKey: true }), 'forward', false],
    ['Alt+Up', press('ArrowUp', { altKey: true }), 'up', false],
  ])('%s', (_, shortcut, action, cancelDefault) => {
    expect(shortcut).toEqual({ action, cancelDefault });
  });

  it.each([
    ['Ctrl+Shift+Z', press('Z', { ctrlKey: true, shiftKey: true, code: 'KeyZ' })],
    ['a plain letter', press('c', { code: 'KeyC' })],
    ['Ctrl+Q', press('q', { ctrlKey: true, code: 'KeyQ' })],
    ['Ctrl with a digit', press('1', { ctrlKey: true, code: 'Digit1' })],
    ['Left without Alt', press('ArrowLeft')],
  ])('%s does nothing', (_, shortcut) => {
    expect(shortcut).toBeNull();
  });
});
