// Which system the page runs on, for what differs in its look (the fonts of the stylesheet).

/** True when the web view runs on Windows. */
export function runsOnWindows(userAgent: string = navigator.userAgent): boolean {
  return /\bWindows\b/.test(userAgent);
}

/** Marks the document with its system (`data-platform`), before anything is drawn. */
export function markPlatform(root: HTMLElement = document.documentElement, userAgent?: string): void {
  if (runsOnWindows(userAgent)) root.dataset.platform = 'windows';
}
