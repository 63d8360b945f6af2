import { act } from 'react';
import { mount, unmountAll } from '../components/shared/testSupport';
import { scriptShell } from '../store/testSupport';
import { useAppStore } from '../store';
import { useTranslator } from './useTranslator';

function BackButton() {
  const t = useTranslator();
  return <button>{t('nav.back')}</button>;
}

beforeEach(() => scriptShell());
afterEach(unmountAll);

it('redraws in the newly chosen language without a reload', async () => {
  const host = await mount(<BackButton />);
  expect(host.textContent).toBe('Назад');
  act(() => useAppStore.getState().setLanguage('en'));
  expect(host.textContent).toBe('Back');
  act(() => useAppStore.getState().setLanguage('de'));
  expect(host.textContent).toBe('Zurück');
});
