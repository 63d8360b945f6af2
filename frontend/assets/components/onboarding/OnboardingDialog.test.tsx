import { TRANSLATIONS, translate } from '../../i18n';
import { useAppStore } from '../../store';
import { OnboardingHost } from './OnboardingHost';
import { flush, mount, mouse, resetStore, unmountAll } from '../shared/testSupport';
import { callsOf, scriptShell, type Call } from '../../store/testSupport';

const ru = (key: string) => translate(TRANSLATIONS, 'ru', key);
const en = (key: string) => translate(TRANSLATIONS, 'en', key);

let calls: Call[];

beforeEach(async () => {
  calls = scriptShell({ open_in_system: () => null });
  resetStore();
});
afterEach(unmountAll);

const dialog = () => document.querySelector('[data-testid="onboarding"]');
const title = () => document.querySelector('.onboarding-title')!.textContent;
const buttons = () => [...document.querySelectorAll('.onboarding-actions button')].map((button) => button.textContent!.trim());
const primary = () => document.querySelector('.onboarding-actions .primary')!;
const dots = () => [...document.querySelectorAll('.onboarding-dot')];
const savedOnboarding = () =>
  callsOf(calls, 'save_session').map((args) => JSON.parse(args.data as string).onboardingDone);

describe('when the welcome dialog shows', () => {
  it.each([
    ['before the start action has finished', { initialized: false, onboardingDone: false }, false],
    ['after it, when not yet done', { initialized: true, onboardingDone: false }, true],
    ['once done', { initialized: true, onboardingDone: true }, false],
  ])('%s', async (_, state, shown) => {
    useAppStore.setState(state);
    await mount(<OnboardingHost />);
    expect(dialog() !== null).toBe(shown);
  });
});

describe('the welcome dialog', () => {
  beforeEach(async () => {
    useAppStore.setState({ language: 'ru', onboardingDone: false });
    await mount(<OnboardingHost />);
  });

  it('opens on the language page with the current language ticked and redraws in a chosen one', async () => {
    expect(title()).toBe(ru('onb.selectLang'));
    const ticked = document.querySelectorAll('.onboarding-detail-item svg');
    expect(ticked).toHaveLength(1);
    expect(ticked[0].closest('[data-code]')!.getAttribute('data-code')).toBe('ru');
    mouse(document.querySelector('[data-code="en"]')!, 'click');
    await flush();
    expect(title()).toBe(en('onb.selectLang'));
    expect(buttons()).toEqual([en('onb.next')]);
    expect(useAppStore.getState().language).toBe('en');
    expect(savedOnboarding()).toEqual([false]);
  });

  it('walks the pages: no way back from the first, the dots jump, the last one starts', async () => {
    mouse(dots()[3], 'click');
    expect(title()).toBe(ru('onb.personalize'));
    mouse(document.querySelector('.onboarding-actions .secondary')!, 'click');
    expect(title()).toBe(ru('onb.hotkeys'));
    expect([...document.querySelectorAll('.onboarding-detail-item')].map((item) => item.textContent)[0]).toBe(
      `Ctrl+T — ${ru('tab.new')}`,
    );
    mouse(primary(), 'click');
    mouse(primary(), 'click');
    expect(title()).toBe(ru('onb.connected'));
    expect(buttons()).toEqual([ru('onb.back'), ru('onb.start')]);
    mouse(primary(), 'click');
    await flush();
    expect(dialog()).toBeNull();
    expect(useAppStore.getState().onboardingDone).toBe(true);
    expect(savedOnboarding()).toEqual([true]);
  });

  it('completes on a click outside the box, not inside it', async () => {
    mouse(document.querySelector('.onboarding-dialog')!, 'click');
    expect(dialog()).not.toBeNull();
    mouse(dialog()!, 'click');
    await flush();
    expect(dialog()).toBeNull();
    expect(savedOnboarding()).toEqual([true]);
  });

  it('opens a link row in the system browser', async () => {
    mouse(dots()[4], 'click');
    mouse(document.querySelectorAll('.onboarding-link')[0], 'click');
    await flush();
    const opened = callsOf(calls, 'open_in_system').map((args) => args.path);
    expect(opened).toHaveLength(1);
    expect(String(opened[0])).toMatch(/^https:\/\//);
  });
});
