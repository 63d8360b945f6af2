// Handing an item or a web address to the desktop's own programs.
import { call } from '../backend';

/** Opens `path` (a file, a folder or a web address) with the desktop's default program for it. */
export function openInSystem(path: string): Promise<null> {
  return call('open_in_system', { path });
}

/** Lets the user choose the program that opens the file at `path`. */
export function openWithChooser(path: string): Promise<null> {
  return call('open_with', { path });
}
