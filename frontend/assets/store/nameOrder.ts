// The order of names in the list. A collator's comparison costs far more than the rest of a sort,
// which a folder of a million names pays some million times; names of printable ASCII alone (most
// of them) are compared here by each character's weight, read off the collator itself, which
// gives the collator's answer: at base sensitivity it orders such names by their characters'
// weights in turn, a shorter name first where one begins the other. Other names go to the collator.

const FIRST_PLAIN = 0x20;
const LAST_PLAIN = 0x7e;

/** Each printable ASCII character's weight under `collator` (equal where it finds them equal), 0 for the rest. */
function weightsOf(collator: Intl.Collator): Uint8Array {
  const plain = Array.from({ length: LAST_PLAIN - FIRST_PLAIN + 1 }, (_, at) => String.fromCharCode(FIRST_PLAIN + at));
  const ordered = plain.sort(collator.compare);
  const weights = new Uint8Array(LAST_PLAIN + 1);
  let weight = 0;
  ordered.forEach((character, at) => {
    if (at === 0 || collator.compare(ordered[at - 1], character) !== 0) weight += 1;
    weights[character.charCodeAt(0)] = weight;
  });
  return weights;
}

/** The comparison of `collator`, which must compare at base sensitivity, made quick for plain names. */
export function quickComparison(collator: Intl.Collator): (a: string, b: string) => number {
  if (collator.resolvedOptions().sensitivity !== 'base') throw new Error('only a base-sensitivity collator orders names by their characters');
  const weights = weightsOf(collator);
  const isPlain = (text: string) => {
    for (let at = 0; at < text.length; at += 1) {
      const code = text.charCodeAt(at);
      if (code < FIRST_PLAIN || code > LAST_PLAIN) return false;
    }
    return true;
  };
  return (a, b) => {
    if (!isPlain(a) || !isPlain(b)) return collator.compare(a, b);
    const shorter = Math.min(a.length, b.length);
    for (let at = 0; at < shorter; at += 1) {
      const difference = weights[a.charCodeAt(at)] - weights[b.charCodeAt(at)];
      if (difference !== 0) return difference;
    }
    return a.length - b.length;
  };
}
