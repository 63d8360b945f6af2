import { ghostTitle } from './ghostTitle';

describe('ghostTitle', () => {
  it.each([
    ['#Downloads', 'Downloads'],
    ['#My%20files', 'My files'],
    ['#%D0%97%D0%B0%D0%B3%D1%80%D1%83%D0%B7%D0%BA%D0%B8', 'Загрузки'],
    ['#<b>x</b>', '<b>x</b>'],
    ['#', 'Tab'],
    ['', 'Tab'],
    ['#100%', ''],
    ['#%zz', ''],
    ['#%D0', ''],
  ])('%j shows %j', (hash, title) => {
    expect(ghostTitle(hash)).toBe(title);
  });
});
