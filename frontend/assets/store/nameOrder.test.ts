import { quickComparison } from './nameOrder';

describe('the quick comparison of names', () => {
  const collator = new Intl.Collator('ru', { sensitivity: 'base' });
  const compare = quickComparison(collator);
  const sign = (value: number) => Math.sign(value);

  // Every printable ASCII character is drawn, the punctuation whose order the collator sets
  // most often; and some names that are not plain.
  const PLAIN = Array.from({ length: 95 }, (_, at) => String.fromCharCode(0x20 + at)).join('');
  const OFTEN = ' -_.,;:!?\'"()[]{}@*/\\&#%`^+<=>|~$09aAzZ';
  const OTHER = ['é', 'Б', 'ё', '\t', '\u0301', '😀', '\u007f'];

  it('orders plain names as the collator does, and others by it', () => {
    let seed = 7;
    const next = (below: number) => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) % below;
    const draw = () => {
      let name = '';
      for (let length = next(6); length > 0; length -= 1) {
        const choice = next(20);
        if (choice === 0) name += OTHER[next(OTHER.length)];
        else name += choice < 10 ? OFTEN[next(OFTEN.length)] : PLAIN[next(PLAIN.length)];
      }
      return name;
    };
    const differing: string[] = [];
    for (let pair = 0; pair < 200000; pair += 1) {
      const a = draw();
      const b = draw();
      if (sign(compare(a, b)) !== sign(collator.compare(a, b))) differing.push(`${JSON.stringify(a)} ${JSON.stringify(b)}`);
    }
    expect(differing.slice(0, 5)).toEqual([]);
  });

  it.each([
    ['letters of either case alike', 'readme', 'README', 0],
    ['a name before a longer one it begins', 'a', 'a.txt', -1],
    ['punctuation before digits', 'a_1', 'a1', -1],
    ['digits before letters', '9', 'a', -1],
  ])('puts %s', (_, a, b, expected) => {
    expect([sign(compare(a, b)), sign(compare(b, a))]).toEqual([expected, -expected || 0]);
  });

  it('refuses a collator that tells more than base letters apart', () => {
    expect(() => quickComparison(new Intl.Collator('ru'))).toThrow();
  });
});
