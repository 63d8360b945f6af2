// One set of paths per list, made once and shared by every row that asks whether it is in it.
import type { FileEntry } from './records';

const sets = new WeakMap<readonly FileEntry[], Set<string>>();

export function pathSet(list: readonly FileEntry[]): Set<string> {
  let set = sets.get(list);
  if (!set) {
    set = new Set(list.map((entry) => entry.path));
    sets.set(list, set);
  }
  return set;
}
