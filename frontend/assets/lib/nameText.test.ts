import { pathAddressComponent, shownText } from './nameText';

describe('names that are not valid Unicode', () => {
  it.each([
    ['plain.txt', 'plain.txt'],
    ['bad\udcff\udcfe.txt', 'bad\ufffd\ufffd.txt'],
    ['\ud800 high and low \udc00', '\ufffd high and low \ufffd'],
    ['pair \ud83d\ude00 kept', 'pair \ud83d\ude00 kept'],
    ['low before high \ude00\ud83d', 'low before high \ufffd\ufffd'],
  ])('%j is shown as %j', (name, shown) => {
    expect(shownText(name)).toBe(shown);
  });

  it.each([
    ['/tmp/plain name.txt', '%2Ftmp%2Fplain%20name.txt'],
    ['/tmp/bad\udcff\udcfe.txt', '%2Ftmp%2Fbad%FF%FE.txt'],
    ['/tmp/\u00e9\udce9\ud83d\ude00', '%2Ftmp%2F%C3%A9%E9%F0%9F%98%80'],
    ['C:\\a\ud800b', 'C%3A%5Ca%ED%A0%80b'],
    ['C:\\a\udcff', 'C%3A%5Ca%ED%B3%BF'],
  ])('%j is addressed by its bytes as %s', (path, address) => {
    expect(pathAddressComponent(path)).toBe(address);
  });
});
