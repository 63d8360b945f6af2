// Text in the theme's accent colour, for the few places that the stylesheet gives no class of its own.
export const ACCENT_TEXT = { color: 'var(--accent)' } as const;
