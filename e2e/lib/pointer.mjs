// The real X pointer of a test display, moved and pressed with xdotool, for what only a
// person's pointer does (window moves and resizes happen in the X server, not in the page).
import { execFileSync } from 'node:child_process';

const settle = () => new Promise((resolve) => setTimeout(resolve, 150));

export class Pointer {
  constructor(env) {
    this.env = env;
  }

  async run(...args) {
    execFileSync('xdotool', args.map(String), { env: this.env });
    // The program reads the X events from its own connection; give it a moment to catch up.
    await settle();
  }

  /** Moves to `at` and presses the left button there. */
  async press(at) {
    await this.run('mousemove', Math.round(at.x), Math.round(at.y));
    await this.run('mousedown', 1);
  }

  /** Moves to `at` and clicks the left button twice there, as a double click. */
  async doubleClick(at) {
    await this.run('mousemove', Math.round(at.x), Math.round(at.y));
    await this.run('click', '--repeat', 2, '--delay', 80, 1);
  }

  /** With the button held, moves in steps from `from` to `to` and releases it there. */
  async moveAndRelease(from, to, steps = 4) {
    for (let step = 1; step <= steps; step++) {
      const x = from.x + ((to.x - from.x) * step) / steps;
      const y = from.y + ((to.y - from.y) * step) / steps;
      await this.run('mousemove', Math.round(x), Math.round(y));
    }
    await this.run('mouseup', 1);
  }

  /** Presses the left button at `from`, moves in steps to `to` and releases it there. */
  async drag(from, to, steps = 4) {
    await this.press(from);
    await this.moveAndRelease(from, to, steps);
  }
}
