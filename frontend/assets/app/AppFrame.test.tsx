import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { AppFrame } from './AppFrame';

// Lets React know that act() is used here, so that it flushes effects and updates inside it.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The shell's bridge as the page sees it, answering from a table and recording every call.
function installShell(label: string | undefined, answers: Record<string, unknown>) {
  const calls: string[] = [];
  window.__shell = {
    label,
    invoke: (name: string) => {
      calls.push(name);
      return name in answers ? Promise.resolve(answers[name]) : Promise.reject(`Command ${name} not found`);
    },
    listen: () => Promise.resolve(() => undefined),
  };
  return calls;
}

const answers = {
  check_unclean_exit: false,
  load_session: null,
  get_quick_access: [{ name: 'Downloads', path: '/home/u/Downloads', icon: 'download' }],
  read_directory: [{ name: 'report.pdf', path: '/home/u/Downloads/report.pdf', is_dir: false, size: 10, modified: '' }],
  'plugin:window|start_dragging': null,
  'plugin:window|minimize': null,
  'plugin:window|toggle_maximize': null,
  'plugin:window|close': null,
  mark_clean_exit: null,
};

let container: HTMLDivElement;
let root: Root;

async function mount() {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<AppFrame />));
}

const byTestId = (id: string) => container.querySelector(`[data-testid="${id}"]`) as HTMLElement;

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  delete window.__shell;
});

describe('AppFrame', () => {
  it('shows what the start-up calls answered', async () => {
    installShell('main', answers);
    await mount();
    expect(byTestId('bridge-status').dataset.state).toBe('done');
    expect(byTestId('folder-path').textContent).toBe('/home/u/Downloads');
    expect(byTestId('entry-list').textContent).toContain('report.pdf');
  });

  it('shows the error text of a command that failed', async () => {
    const { read_directory: _, ...withoutListing } = answers;
    installShell('main', withoutListing);
    await mount();
    expect(byTestId('entry-error').textContent).toBe('Command read_directory not found');
  });

  it('drags from the empty title bar and not from its buttons', async () => {
    const calls = installShell('main', answers);
    await mount();
    const press = (element: Element) =>
      act(() => void element.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 1 })));
    press(byTestId('title-bar'));
    press(byTestId('window-close').querySelector('svg')!);
    expect(calls.filter((name) => name === 'plugin:window|start_dragging')).toHaveLength(1);
  });

  it.each([
    ['window-minimize', 'plugin:window|minimize'],
    ['window-maximize', 'plugin:window|toggle_maximize'],
    ['window-close', 'plugin:window|close'],
  ])('%s calls %s', async (button, command) => {
    const calls = installShell('main', answers);
    await mount();
    act(() => byTestId(button).click());
    expect(calls).toContain(command);
  });

  it.each([
    ['main', true],
    [undefined, true],
    ['detached-1700000000000', false],
  ])('in window %s marks a clean exit on unload: %s', async (label, marks) => {
    const calls = installShell(label, answers);
    await mount();
    expect(calls.includes('check_unclean_exit')).toBe(marks);
    window.dispatchEvent(new Event('unload'));
    expect(calls.includes('mark_clean_exit')).toBe(marks);
  });
});
