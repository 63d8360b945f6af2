import { mount, redraw, unmountAll } from '../components/shared/testSupport';
import { UpdateProgressScene } from './UpdateProgressScene';

let host: HTMLDivElement;

beforeEach(async () => {
  host = await mount(null);
});
afterEach(unmountAll);

function scene(progress: number, lang?: string) {
  redraw(host, <UpdateProgressScene progress={progress} lang={lang} />);
  const styled = (pattern: string) => [...host.querySelectorAll<HTMLElement>('[style]')]
    .filter((el) => el.getAttribute('style')!.includes(pattern));
  return {
    wobbling: styled('gcWobble').length > 0,
    crumbs: styled('gcCrumbFly').length,
    preyGone: styled('translateY(20px) scale(.3)').length > 0,
    text: host.textContent ?? '',
  };
}

describe('UpdateProgressScene', () => {
  it.each([
    [0, { wobbling: false, crumbs: 0, preyGone: false }],
    [50, { wobbling: true, crumbs: 0, preyGone: false }],
    [94, { wobbling: true, crumbs: 8, preyGone: true }],
    [96, { wobbling: false, crumbs: 8, preyGone: true }],
    [100, { wobbling: false, crumbs: 0, preyGone: true }],
    [-20, { wobbling: false, crumbs: 0, preyGone: false }],
    [Number.NaN, { wobbling: false, crumbs: 0, preyGone: false }],
  ])('at %s the prey and crumbs are where the story has got to', (progress, expected) => {
    expect(scene(progress)).toMatchObject(expected);
  });

  it.each([
    [100, 'ru', 'ГОТОВО · ОБНОВЛЕНИЕ СКАЧАНО'],
    [100, 'de', 'ГОТОВО · ОБНОВЛЕНИЕ СКАЧАНО'],
    [100, 'en', 'DONE · UPDATE DOWNLOADED'],
    [250, 'en', 'DONE · UPDATE DOWNLOADED'],
  ])('at %s in "%s" shows the badge "%s"', (progress, lang, badge) => {
    expect(scene(progress, lang).text).toBe(badge);
  });

  it('shows no badge before the download is complete', () => {
    expect(scene(99.9, 'en').text).toBe('');
  });
});
