// Path rules by the path's own form. A path with a drive letter or a UNC prefix follows
// Windows rules ("\" or "/" separators, letter case ignored); any other path is POSIX
// ("/" only, case-sensitive). Every split or join of a path in the page goes through here.

const DRIVE_PREFIX = /^[A-Za-z]:(?:[\\/]|$)/;

/** True for "C:\x", "C:/x", "C:" and UNC paths ("\\server\share"). */
export function isWindowsPath(path: string): boolean {
  return DRIVE_PREFIX.test(path) || path.startsWith('\\\\');
}

function isSeparator(ch: string, windows: boolean): boolean {
  return ch === '/' || (windows && ch === '\\');
}

/** The separator new paths of this form are joined with. */
export function separatorOf(path: string): string {
  return isWindowsPath(path) ? '\\' : '/';
}

/** The path without any trailing separators ("C:\" gives "C:", "/" gives ""). */
export function trimTrailingSeparators(path: string): string {
  const windows = isWindowsPath(path);
  let end = path.length;
  while (end > 0 && isSeparator(path[end - 1], windows)) end -= 1;
  return path.slice(0, end);
}

/** Removes at most one trailing separator. */
export function trimOneTrailingSeparator(path: string): string {
  const windows = isWindowsPath(path);
  return path.length > 0 && isSeparator(path[path.length - 1], windows) ? path.slice(0, -1) : path;
}

/** `name` inside the folder `dir`, with exactly one separator between them. */
export function joinPath(dir: string, name: string): string {
  return trimTrailingSeparators(dir) + separatorOf(dir) + name;
}

/** The non-empty segments of a path, in order. */
export function pathSegments(path: string): string[] {
  const windows = isWindowsPath(path);
  return (windows ? path.split(/[\\/]/) : path.split('/')).filter((part) => part !== '');
}

/** The last non-empty segment, or the empty text when there is none. */
export function lastSegment(path: string): string {
  const segments = pathSegments(path);
  return segments.length > 0 ? segments[segments.length - 1] : '';
}

/** The path up to (not including) its last separator; the empty text when it has none. */
export function parentText(path: string): string {
  const windows = isWindowsPath(path);
  for (let i = path.length - 1; i >= 0; i -= 1) {
    if (isSeparator(path[i], windows)) return path.slice(0, i);
  }
  return '';
}

/** The folder that holds `path`, written as a folder ("C:\x" gives "C:\", "/x" gives "/"). */
export function containingFolder(path: string): string {
  const parent = parentText(trimTrailingSeparators(path));
  if (isWindowsPath(path) && /^[A-Za-z]:$/.test(parent)) return parent + '\\';
  if (!isWindowsPath(path) && parent === '' && path.startsWith('/')) return '/';
  return parent;
}

/** The text two paths of the same place share: trailing separators dropped, Windows paths lower-cased. */
export function pathKey(path: string): string {
  const trimmed = trimTrailingSeparators(path);
  return isWindowsPath(path) ? trimmed.toLowerCase() : trimmed;
}

/** Whether two paths name the same place by the rules of their form. */
export function samePlace(a: string, b: string): boolean {
  return pathKey(a) === pathKey(b);
}

/** Whether `path` is `folder` itself or lies somewhere below it, by the rules of its form. */
export function isSameOrInside(path: string, folder: string): boolean {
  const inner = comparableKey(path);
  const outer = comparableKey(folder);
  if (inner.key === outer.key) return true;
  const prefix = outer.key.endsWith(outer.separator) ? outer.key : outer.key + outer.separator;
  return inner.key.startsWith(prefix);
}

function comparableKey(path: string): { key: string; separator: string } {
  const key = pathKey(path);
  return isWindowsPath(path) ? { key: key.replace(/\//g, '\\'), separator: '\\' } : { key, separator: '/' };
}

/** A name without its last extension ("a.tar.gz" gives "a.tar"; ".env" and "README" stay whole). */
export function withoutExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? name : name.slice(0, dot);
}

/** A path on this machine's file systems: a drive or UNC path, or an absolute POSIX path. */
export function isLocalPath(path: string): boolean {
  return /^[A-Za-z]:[\\/]/.test(path) || path.startsWith('\\\\') || path.startsWith('/');
}

export interface PathCrumb {
  name: string;
  path: string;
}

/** The folders from the root down to `path`, each with the path that opens it. */
export function splitPathCrumbs(path: string): PathCrumb[] {
  if (path === '') return [];
  const parts = pathSegments(path);
  if (path.startsWith('\\\\') && parts.length >= 2) {
    const share = `\\\\${parts[0]}\\${parts[1]}`;
    return [{ name: share, path: `${share}\\` }, ...deeperCrumbs(share, parts.slice(2), '\\')];
  }
  if (parts.length > 0 && /^[A-Za-z]:$/.test(parts[0])) {
    return [{ name: parts[0], path: `${parts[0]}\\` }, ...deeperCrumbs(parts[0], parts.slice(1), '\\')];
  }
  return [{ name: '/', path: '/' }, ...deeperCrumbs('', parts, '/')];
}

function deeperCrumbs(root: string, parts: string[], separator: string): PathCrumb[] {
  return parts.map((name, i) => ({ name, path: root + separator + parts.slice(0, i + 1).join(separator) }));
}

/** A typed path whose first segment is "~" put in the folder `home`; any other path as typed. */
export function expandHome(typed: string, home: string): string {
  if (home === '' || !/^~(?:[\\/]|$)/.test(typed)) return typed;
  const rest = typed.slice(1).replace(/^[\\/]+/, '');
  return rest === '' ? home : joinPath(home, rest);
}
