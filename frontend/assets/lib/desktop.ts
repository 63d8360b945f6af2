// Which desktop the page runs on, for the few rows whose meaning differs between them.

/** True inside the Windows build's web view; false on a freedesktop desktop. */
export const ON_WINDOWS = typeof navigator !== 'undefined' && /Windows/.test(navigator.userAgent);
