import { pathAddressComponent, shownText } from './nameText';

// A path, how it is shown, and the address of its bytes.
const PATHS: [string, string, string][] = [
  ['/tmp/plain name.txt', '/tmp/plain name.txt', '%2Ftmp%2Fplain%20name.txt'],
  ['/tmp/bad\udcff\udcfe.txt', '/tmp/bad\ufffd\ufffd.txt', '%2Ftmp%2Fbad%FF%FE.txt'],
  ['/\u00e9\udce9\ud83d\ude00', '/\u00e9\ufffd\ud83d\ude00', '%2F%C3%A9%E9%F0%9F%98%80'],
  ['/low \ude00 before high \ud83d', '/low \ufffd before high \ufffd', '%2Flow%20%ED%B8%80%20before%20high%20%ED%A0%BD'],
  ['C:\\a\ud800b', 'C:\\a\ufffdb', 'C%3A%5Ca%ED%A0%80b'],
  ['C:\\a\udcff', 'C:\\a\ufffd', 'C%3A%5Ca%ED%B3%BF'],
];

describe('names that are not valid Unicode', () => {
  it.each(PATHS)('%j is shown as %j and addressed as %s', (path, shown, address) => {
    expect(shownText(path)).toBe(shown);
    expect(pathAddressComponent(path)).toBe(address);
  });
});
