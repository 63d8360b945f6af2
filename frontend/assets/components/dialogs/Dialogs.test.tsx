import { act } from 'react';
import { vi } from 'vitest';
import type { ConflictAnswer } from '../../store';
import { fileEntry, folderEntry, gate, scriptShell } from '../../store/testSupport';
import { ConflictDialog } from './ConflictDialog';
import { PropertiesDialog } from './PropertiesDialog';
import { flush, key, mount, mouse, resetStore, unmountAll } from '../shared/testSupport';

beforeEach(() => scriptShell());
afterEach(unmountAll);

describe('ConflictDialog', () => {
  async function ask(names: string[]) {
    const answers: (ConflictAnswer | null)[] = [];
    resetStore({ conflictDialog: { names, resolve: (answer) => answers.push(answer) } });
    const container = await mount(<ConflictDialog />);
    return { container, answers };
  }

  it('lists three names and how many more there are', async () => {
    const { container } = await ask(['a', 'b', 'c', 'd', 'e']);
    expect([...container.querySelectorAll('.conflict-name')].map((line) => line.textContent)).toEqual(['a', 'b', 'c', 'и ещё: 2']);
  });

  it.each([
    ['Отмена', null],
    ['Оставить оба', 'rename'],
    ['Пропустить', 'skip'],
    ['Заменить', 'overwrite'],
  ])('the button %s answers %j', async (label, expected) => {
    const { container, answers } = await ask(['a']);
    const button = [...container.querySelectorAll('button')].find((b) => b.textContent === label)!;
    mouse(button, 'click');
    expect(answers).toEqual([expected]);
  });

  it('focuses the replace button', async () => {
    await ask(['a']);
    expect(document.activeElement?.textContent).toBe('Заменить');
  });

  it('cancels on Escape before any other key handler sees it, and on the backdrop only', async () => {
    const { container, answers } = await ask(['a']);
    const other = vi.fn();
    window.addEventListener('keydown', other);
    key(document.body, { key: 'Escape' });
    window.removeEventListener('keydown', other);
    expect(answers).toEqual([null]);
    expect(other).not.toHaveBeenCalled();
    mouse(container.querySelector('.dialog')!, 'click');
    expect(answers).toEqual([null]);
    mouse(container.querySelector('.dialog-overlay')!, 'click');
    expect(answers).toEqual([null, null]);
  });
});

describe('PropertiesDialog', () => {
  const row = (container: Element, label: string) =>
    container.querySelector(`[data-row="${label}"] .properties-value`)?.textContent;

  beforeEach(() => resetStore());

  it('shows the calculating text until the folder size arrives', async () => {
    const size = gate<number>();
    const calls = scriptShell({ calculate_dir_size: () => size.promise });
    const container = await mount(<PropertiesDialog entry={folderEntry('/d/sub')} onClose={() => undefined} />);
    expect(row(container, 'prop.size')).toBe('Подсчёт…');
    expect(row(container, 'prop.type')).toBe('Папка');
    await act(async () => size.resolve(1536));
    expect(row(container, 'prop.size')).toBe('1.5 КБ');
    expect(calls).toEqual([{ name: 'calculate_dir_size', args: { path: '/d/sub' } }]);
  });

  it('shows a dash when the folder size cannot be computed', async () => {
    scriptShell({
      calculate_dir_size: () => {
        throw 'Permission denied (os error 13)';
      },
    });
    const container = await mount(<PropertiesDialog entry={folderEntry('/d/sub')} onClose={() => undefined} />);
    await flush();
    expect(row(container, 'prop.size')).toBe('—');
  });

  it('shows a file without asking the back end, dashes for missing dates and no empty attributes row', async () => {
    const calls = scriptShell();
    const entry = fileEntry('/d/a.TXT', { size: 1023, modified: '01.02.2024 10:00' });
    const container = await mount(<PropertiesDialog entry={entry} onClose={() => undefined} />);
    expect(row(container, 'prop.type')).toBe('Текстовый файл');
    expect(row(container, 'prop.size')).toBe('1023 Б');
    expect(row(container, 'prop.modified')).toBe('01.02.2024 10:00');
    expect(row(container, 'prop.created')).toBe('—');
    expect(container.querySelector('[data-row="prop.attributes"]')).toBeNull();
    expect(calls).toEqual([]);
  });

  it('lists the attributes that apply, in order', async () => {
    const entry = fileEntry('/d/.a', { readonly: true, is_symlink: true, is_hidden: true });
    const container = await mount(<PropertiesDialog entry={entry} onClose={() => undefined} />);
    expect(row(container, 'prop.attributes')).toBe('Только чтение, Скрытый, Символическая ссылка');
  });

  it('closes on OK and on Escape', async () => {
    const onClose = vi.fn();
    const container = await mount(<PropertiesDialog entry={fileEntry('/d/a')} onClose={onClose} />);
    mouse(container.querySelector('.dialog-btn.primary')!, 'click');
    key(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
