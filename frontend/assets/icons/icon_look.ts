import { createContext } from 'react';

/** The settings every file icon follows; the page fills it from its store. */
export interface IconLook {
  iconTheme: string;
  theme: string;
  showThumbnails: boolean;
  /** Turns a local file path into an address the web view can load. */
  assetUrl: (path: string) => string;
}

// The shell's asset protocol, written out by hand.
export function assetProtocolUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

export const DEFAULT_ICON_LOOK: IconLook = {
  iconTheme: 'default',
  theme: 'dark-default',
  showThumbnails: true,
  assetUrl: assetProtocolUrl,
};

export const IconLookContext = createContext<IconLook>(DEFAULT_ICON_LOOK);
