import { pathAddressComponent } from '../lib/nameText';

/** The settings a file icon follows. */
export interface IconLook {
  iconTheme: string;
  theme: string;
  showThumbnails: boolean;
}

/** The address under which the shell's asset protocol serves the local file `path`. */
export function assetProtocolUrl(path: string): string {
  return `asset://localhost/${pathAddressComponent(path)}`;
}
