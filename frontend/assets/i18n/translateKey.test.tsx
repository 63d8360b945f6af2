import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { useAppStore } from '../store';
import { removeShell, scriptShell } from '../store/testSupport';
import { translateKey } from './translateKey';

beforeEach(() => scriptShell());
afterEach(removeShell);

function BackButton() {
  const t = translateKey();
  return <button>{t('nav.back')}</button>;
}

it('redraws in the newly chosen language without a reload', () => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  const host = document.createElement('div');
  const root = createRoot(host);
  act(() => root.render(<BackButton />));
  expect(host.textContent).toBe('Назад');
  act(() => useAppStore.getState().setLanguage('en'));
  expect(host.textContent).toBe('Back');
  act(() => useAppStore.getState().setLanguage('de'));
  expect(host.textContent).toBe('Zurück');
  act(() => root.unmount());
});
