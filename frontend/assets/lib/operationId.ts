// Ids of long operations: a prefix, the time in milliseconds, "-" and up to six base-36 characters.

export type OperationPrefix = 'op-' | 'arc-' | 'ext-' | 'gd-';

export function makeOperationId(prefix: OperationPrefix, now = Date.now(), random = Math.random()): string {
  return `${prefix}${now}-${random.toString(36).slice(2, 8)}`;
}
