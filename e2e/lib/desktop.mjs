// This desktop's default programs for the test's user: one recording stand-in, registered in
// the user's XDG folders for web addresses and for the document types the test opens.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const opener = resolve(dirname(fileURLToPath(import.meta.url)), '../fixtures/fake_opener.py');
const DESKTOP_FILE = 'fm-test-opener.desktop';

/**
 * Makes the stand-in the default for http(s) and for `mimeTypes` in `world`; answers a reader of
 * its log: one record per call ({ target, status, url, body } for an address, { path, content }
 * for a file). Must run before the program starts, which reads the associations once.
 */
export function registerDefaultOpener(world, mimeTypes = []) {
  const log = join(world.root, 'opener.log');
  const types = ['x-scheme-handler/http', 'x-scheme-handler/https', ...mimeTypes];
  const applications = join(world.folders.data, 'applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, DESKTOP_FILE),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Test opener',
      `Exec=${opener} ${log} %u`,
      'Terminal=false',
      'NoDisplay=true',
      `MimeType=${types.join(';')};`,
      '',
    ].join('\n'),
  );
  const associations = types.map((type) => `${type}=${DESKTOP_FILE}`).join('\n');
  writeFileSync(
    join(world.folders.config, 'mimeapps.list'),
    `[Default Applications]\n${associations}\n\n[Added Associations]\n${types.map((type) => `${type}=${DESKTOP_FILE};`).join('\n')}\n`,
  );
  return {
    /** Every call so far, oldest first. */
    calls() {
      if (!existsSync(log)) return [];
      return readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
    },
  };
}
