import { beforeEach, describe, expect, it } from 'vitest';
import { callsOf, scriptShell } from '../../store/testSupport';
import { compareVersions, localizeNotes, runUpdateCheck } from './updateCheck';

describe('compareVersions', () => {
  it.each([
    ['1.10.22', '1.10.22-beta.8', 1],
    ['1.10.22-beta.9', '1.10.22-beta.8', 1],
    ['1.10.22-beta8', '1.10.22-beta.8', 0],
    ['1.10.22-rc.1', '1.10.22-beta.1', -1],
    ['1.10', '1.10.0', 0],
    ['1.10.22.1', '1.10.22', 1],
    ['1.x.3', '1.0.3', 0],
    ['1.9.99', '1.10.0', -1],
  ])('%s against %s gives %d', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });
});

describe('localizeNotes', () => {
  it.each([
    [undefined, 'en', ''],
    ['plain', 'ru', 'plain'],
    [{ ru: 'рус', en: 'eng' }, 'ru', 'рус'],
    [{ ru: 'рус', en: 'eng' }, 'de', 'eng'],
    [{ ru: '', en: 'eng' }, 'ru', 'eng'],
    [{ ru: 'рус' }, 'de', 'рус'],
    [{}, 'ru', ''],
  ])('%j in %s gives %j', (notes, language, expected) => {
    expect(localizeNotes(notes, language)).toBe(expected);
  });
});

describe('runUpdateCheck', () => {
  const base = 'http://127.0.0.1:9/updates';
  let manifests: Record<string, unknown>;
  beforeEach(() => {
    manifests = {};
  });
  const backend = () =>
    scriptShell({
      get_outside_address: ({ key }) => (key === 'update_base' ? base : null),
      check_for_updates: ({ url }) => {
        const answer = manifests[String(url)];
        if (answer instanceof Error) throw answer.message;
        return typeof answer === 'string' ? answer : JSON.stringify(answer);
      },
    });

  it('offers a newer beta only when beta is on, and a newer stable over an older beta', async () => {
    manifests[`${base}/version.json`] = { version: '1.10.22', url: 'https://x/setup', notes: { en: 'n' } };
    manifests[`${base}/version-beta.json`] = { version: '1.10.23-beta.1', url: 'https://x/beta' };
    const calls = backend();
    expect(await runUpdateCheck(true, 'en')).toEqual({
      hasUpdate: true, version: '1.10.23-beta.1', url: 'https://x/beta', notes: '', beta: true,
    });
    expect(await runUpdateCheck(false, 'en')).toEqual({
      hasUpdate: true, version: '1.10.22', url: 'https://x/setup', notes: 'n', beta: false,
    });
    manifests[`${base}/version.json`] = { version: '1.10.23' };
    manifests[`${base}/version-beta.json`] = { version: '1.10.23-beta.5', url: 'https://x/beta' };
    expect(await runUpdateCheck(true, 'en')).toMatchObject({ version: '1.10.23', url: '', beta: false });
    expect(callsOf(calls, 'check_for_updates').map((args) => args.url)).toContain(`${base}/version-beta.json`);
  });

  it('answers current, or no connection for an unreadable stable manifest even when the beta one answers', async () => {
    manifests[`${base}/version.json`] = { version: '1.10.22-beta.8' };
    backend();
    expect(await runUpdateCheck(false, 'en')).toEqual({ hasUpdate: false });
    manifests[`${base}/version-beta.json`] = { version: '2.0.0' };
    for (const broken of ['<html>404</html>', { url: 'no version' }, new Error('error sending request')]) {
      manifests[`${base}/version.json`] = broken;
      expect(await runUpdateCheck(true, 'en')).toEqual({ error: 'no_connection' });
    }
  });
});
