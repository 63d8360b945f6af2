// A tiny W3C WebDriver client over fetch, enough to drive the program through WebKitWebDriver.
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? 'webdriver error'} (${status}): ${value?.message ?? JSON.stringify(value)}`);
    this.status = status;
    this.value = value;
  }
}

async function request(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(response.status, parsed.value);
  return parsed.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  /** Starts a session in which the driver launches `binary` with `args`. */
  static async start(base, binary, args) {
    const value = await request(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    const session = new Session(base, value.sessionId);
    await session.call('POST', '/timeouts', { script: 60000, pageLoad: 60000, implicit: 0 });
    return session;
  }

  call(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** The first element matching the CSS `selector`, or null. */
  async find(selector) {
    const found = await this.call('POST', '/elements', { using: 'css selector', value: selector });
    return found.length > 0 ? found[0][ELEMENT_KEY] : null;
  }

  click(element) {
    return this.call('POST', `/element/${element}/click`, {});
  }

  displayed(element) {
    return this.call('GET', `/element/${element}/displayed`);
  }

  rect(element) {
    return this.call('GET', `/element/${element}/rect`);
  }

  title() {
    return this.call('GET', '/title');
  }

  /** Runs `script` (a function body) with `args`; answers what it returns. */
  execute(script, args = []) {
    return this.call('POST', '/execute/sync', { script, args });
  }

  /** Runs `script` with `args` plus a done callback as its last argument; answers what it passes. */
  executeAsync(script, args = []) {
    return this.call('POST', '/execute/async', { script, args });
  }

  async end() {
    await request(this.base, 'DELETE', `/session/${this.id}`).catch(() => undefined);
  }
}
