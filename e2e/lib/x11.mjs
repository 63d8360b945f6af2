// What the X server shows: a program's top-level windows and the colour of a screen pixel.
import { execFileSync } from 'node:child_process';

function x11(world, command, ...args) {
  return execFileSync(command, args, { env: world.env, timeout: 30000 }).toString();
}

/** The top-level windows of process `pid` with geometry and whether they are mapped. */
export function windowsOfProcess(world, pid) {
  let ids;
  try {
    ids = x11(world, 'xdotool', 'search', '--all', '--pid', String(pid), '--name', '.*').trim().split('\n');
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
  return ids.filter(Boolean).flatMap((id) => {
    let info;
    try {
      info = x11(world, 'xwininfo', '-id', id);
    } catch {
      return [];  // gone meanwhile
    }
    const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
    return [{
      id,
      x: number('Absolute upper-left X'),
      y: number('Absolute upper-left Y'),
      width: number('Width'),
      height: number('Height'),
      mapped: /Map State: IsViewable/.test(info),
    }];
  });
}

/** The names of the X properties' atoms in `property` (such as _NET_WM_STATE) of window `id`. */
export function atomsOf(world, id, property) {
  const line = x11(world, 'xprop', '-id', id, property);
  return line.includes('=') ? line.split('=')[1].split(',').map((atom) => atom.trim()) : [];
}

/** The colour of the screen pixel at (x, y) as [red, green, blue], 0 to 255. */
export function pixelAt(world, x, y) {
  const text = x11(world, 'import', '-display', world.display, '-window', 'root', '-crop', `1x1+${x}+${y}`,
    '-depth', '8', 'txt:-');
  const match = /\((\d+),(\d+),(\d+)/.exec(text.split('\n')[1] ?? '');
  if (!match) throw new Error(`no pixel colour in: ${text}`);
  return match.slice(1, 4).map(Number);
}
