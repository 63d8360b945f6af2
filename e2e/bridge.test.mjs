// Commands and events through the real bridge of the running program.
import assert from 'node:assert/strict';
import { closeSync, existsSync, mkdirSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { step } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

describe('the command bridge', () => {
  let world;
  let app;

  before(async () => {
    world = await createWorld();
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('answers a sync command with its JSON value', () =>
    step(world, 'bridge-sync', async () => {
      const saved = await app.invoke('save_session', { data: '{"tabs":[1,2]}' });
      assert.deepEqual(saved, { ok: true, value: null });
      assert.deepEqual(await app.invoke('load_session'), { ok: true, value: '{"tabs":[1,2]}' });
    }));

  it('answers an async command from the worker pool', () =>
    step(world, 'bridge-async', async () => {
      const received = [];
      const server = createServer((request, response) => {
        let body = '';
        request.on('data', (chunk) => (body += chunk));
        request.on('end', () => {
          received.push({ method: request.method, body });
          response.end('ok');
        });
      });
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
      try {
        assert.equal((await app.invoke('log_js_error', { message: 'probe from the bridge test' })).ok, true);
        const endpoint = `http://127.0.0.1:${server.address().port}/report`;
        const sent = await app.invoke('send_error_reports', { endpoint });
        assert.equal(sent.ok, true, sent.error);
        assert.ok(sent.value >= 1);
        assert.equal(received.length, 1);
        assert.equal(received[0].method, 'POST');
        assert.match(received[0].body, /probe from the bridge test/);
      } finally {
        server.close();
      }
    }));

  it('rejects bad calls once, with the exact texts', () =>
    step(world, 'bridge-rejections', async () => {
      const cases = [
        ['no_such_command', {}, 'Command no_such_command not found'],
        ['Load_session', {}, 'Command Load_session not found'],
        [
          'read_directory',
          { path: '/', show_hidden: false },
          'invalid args `showHidden` for command `read_directory`: command read_directory missing required key showHidden',
        ],
        ['plugin:nothing|here', {}, 'Command plugin:nothing|here not allowed by ACL'],
      ];
      for (const [name, args, text] of cases) {
        assert.deepEqual(await app.invoke(name, args), { ok: false, error: text }, name);
      }
    }));

  it('rejects a raw byte payload with the reader text', () =>
    step(world, 'bridge-bytes', async () => {
      const answer = await app.session.executeAsync(
        `const done = arguments[0];
         window.__shell.invoke('read_directory', new Uint8Array([1, 2])).then(
           (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      );
      assert.deepEqual(answer, {
        ok: false,
        error:
          'invalid args `path` for command `read_directory`: command read_directory expected a value for key path but the IPC call used a bytes payload',
      });
    }));

  it('answers unreadable messages and keeps answering later calls', () =>
    step(world, 'bridge-unreadable', async () => {
      const loneSurrogate = await app.session.executeAsync(
        `const done = arguments[0];
         window.__shell.invoke('read_directory', { path: '\\ud800', showHidden: false }).then(
           (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      );
      assert.deepEqual(loneSurrogate, {
        ok: false,
        error: 'invalid args `path` for command `read_directory`: invalid value: a lone surrogate that stands for no byte',
      });

      const unserialisable = await app.session.executeAsync(
        `const done = arguments[0];
         window.__shell.invoke('load_session', { big: 1n }).then(
           (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      );
      assert.equal(unserialisable.ok, false);

      assert.equal((await app.invoke('get_cli_target')).ok, true);
    }));

  it('refuses a path with a NUL, and a second spelling of a name, touching nothing', () =>
    step(world, 'bridge-one-spelling', async () => {
      const folder = join(world.folders.home, 'one-spelling');
      mkdirSync(join(folder, 'jdir'), { recursive: true });
      writeFileSync(join(folder, 'keep'), 'kept');
      writeFileSync(join(folder, 'keep.bak'), 'kept too');
      writeFileSync(join(folder, 'j\u00e9'), 'the only spelling');

      for (const toTrash of [false, true]) {
        const answer = await app.invoke('delete_items', { paths: [`${folder}/keep\u0000.bak`], toTrash });
        assert.deepEqual(answer, {
          ok: false,
          error:
            'invalid args `paths` for command `delete_items`: invalid value: a string holding a NUL character, expected a path, a name or a handle, which cannot hold one',
        });
      }
      const listed = await app.invoke('read_directory', { path: `${folder}/jdir\u0000/../../..`, showHidden: true });
      assert.equal(listed.ok, false);
      assert.match(listed.error, /^invalid args `path` for command `read_directory`: invalid value: a string holding a NUL/);

      // "é" written as its two bytes, each a lone surrogate, is not the name the listing gave.
      const asBytes = `${folder}/j\udcc3\udca9`;
      for (const [name, key, args] of [
        ['delete_items', 'paths', { paths: [asBytes], toTrash: false }],
        ['rename_item', 'oldPath', { oldPath: asBytes, newName: 'other' }],
      ]) {
        assert.deepEqual(await app.invoke(name, args), {
          ok: false,
          error: `invalid args \`${key}\` for command \`${name}\`: invalid value: lone surrogates spelling valid UTF-8, a character written as bytes`,
        }, name);
      }

      assert.equal(readFileSync(join(folder, 'keep'), 'utf8'), 'kept');
      assert.equal(readFileSync(join(folder, 'keep.bak'), 'utf8'), 'kept too');
      assert.equal(readFileSync(join(folder, 'j\u00e9'), 'utf8'), 'the only spelling');
      assert.equal(existsSync(join(folder, 'other')), false);
      // The listing's rows come after its header, each led by its name.
      const entries = await app.invoke('read_directory', { path: folder, showHidden: true });
      assert.deepEqual(
        entries.value.slice(1).map(([name]) => name).sort(),
        ['jdir', 'j\u00e9', 'keep', 'keep.bak'].sort(),
      );
    }));

  it('refuses a path longer than the system takes, and a message too large to read, quoting little', () =>
    step(world, 'bridge-too-long', async () => {
      const long = await app.invoke('read_directory', { path: `/${'a'.repeat(5000)}`, showHidden: false });
      assert.deepEqual(long, {
        ok: false,
        error: `invalid args \`path\` for command \`read_directory\`: invalid value: too long: a path of 5001 bytes, beyond the 4095 this system takes: \`/${'a'.repeat(199)}\u2026\``,
      });
      const huge = await app.session.executeAsync(
        `const done = arguments[0];
         window.__shell.invoke('read_directory', { path: '/' + 'a'.repeat(70 * 1024 * 1024), showHidden: false }).then(
           (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      );
      assert.equal(huge.ok, false);
      assert.match(huge.error, /^invalid IPC message: \d+ long, more than the 67108864 a message may be; not read$/);
      assert.equal((await app.invoke('get_cli_target')).ok, true);
    }));

  it('refuses messages nested too deep with one answer each, and keeps running', () =>
    step(world, 'bridge-deep', async () => {
      const answers = await app.session.executeAsync(
        `const done = arguments[0];
         // The page's own writer does not nest this deep: the text the bridge posts is swapped
         // for one that does, as a hostile script of the page could post it.
         const handler = window.webkit.messageHandlers.shellIpc;
         const post = handler.postMessage.bind(handler);
         const deep = (levels) => '['.repeat(levels) + ']'.repeat(levels);
         handler.postMessage = (text) => post(text.replace(/"deep-(\\d+)"/, (_, levels) => deep(Number(levels))));
         const calls = [
           ['plugin:event|emit', { event: 'zz', payload: 'deep-100000' }],
           ['plugin:event|emit', { event: 'zz', payload: 'deep-255' }],
           ['read_directory', { path: 'deep-100000', showHidden: false }],
           ['plugin:event|emit', { event: 'zz', payload: 'deep-250' }],
         ];
         Promise.all(calls.map(([name, args]) => window.__shell.invoke(name, args).then(
           (value) => ({ ok: true, value }), (error) => ({ ok: false, error: String(error) }))))
           .then((answers) => { delete handler.postMessage; done(answers); });`,
      );
      const refused = { ok: false, error: 'invalid IPC message: nested deeper than 256 levels' };
      assert.deepEqual(answers, [refused, refused, refused, { ok: true, value: null }]);
      assert.equal((await app.invoke('load_session')).ok, true);
    }));

  it('takes calls only from the bridge of its own top frame', () =>
    step(world, 'bridge-subframe', async () => {
      assert.deepEqual(await app.invoke('save_session', { data: 'from the page' }), { ok: true, value: null });
      const stored = await app.session.executeAsync(
        `const done = arguments[0];
         const frame = document.createElement('iframe');
         document.body.appendChild(frame);
         const handlers = frame.contentWindow.webkit && frame.contentWindow.webkit.messageHandlers;
         if (!handlers || !handlers.shellIpc) { frame.remove(); done('the subframe has no handler'); return; }
         handlers.shellIpc.postMessage(JSON.stringify({ id: 1, cmd: 'save_session', args: { data: 'from a subframe' } }));
         frame.remove();
         // Calls reach the shell in the order they were posted: the subframe's came first.
         window.__shell.invoke('load_session').then(done, (error) => done('failed: ' + error));`,
      );
      assert.equal(stored, 'from the page');
    }));

  it('answers every one of many calls in flight', () =>
    step(world, 'bridge-many', async () => {
      const answers = await app.session.executeAsync(
        `const done = arguments[0];
         const calls = [];
         for (let i = 0; i < 50; i++) {
           calls.push(window.__shell.invoke(i % 2 ? 'load_session' : 'nope_' + i).then(() => 'ok', (e) => String(e)));
         }
         Promise.all(calls).then(done);`,
      );
      answers.forEach((answer, i) => assert.equal(answer, i % 2 ? 'ok' : `Command nope_${i} not found`));
    }));

  it('delivers events to listeners until they unlisten', () =>
    step(world, 'bridge-events', async () => {
      const seen = await app.session.executeAsync(
        `const done = arguments[0];
         const seen = [];
         window.__shell.listen('probe-event', (payload) => seen.push(payload)).then(async (unlisten) => {
           await window.__shell.invoke('plugin:event|emit', { event: 'probe-event', payload: { n: 1 } });
           while (seen.length < 1) await new Promise((r) => setTimeout(r, 20));
           unlisten();
           await window.__shell.invoke('plugin:event|emit', { event: 'probe-event', payload: { n: 2 } });
           await window.__shell.invoke('plugin:event|emit', { event: 'other-event', payload: { n: 3 } });
           await window.__shell.invoke('load_session');
           done(seen);
         }, (error) => done(String(error)));`,
      );
      assert.deepEqual(seen, [{ n: 1 }]);
    }));

  it('refuses an event name the shell cannot route', () =>
    step(world, 'bridge-event-name', async () => {
      const answer = await app.session.executeAsync(
        `const done = arguments[0];
         window.__shell.listen('bad event', () => {}).then(() => done('listening'), (error) => done(String(error)));`,
      );
      assert.equal(answer, 'invalid event name: bad event');
    }));

  describe('with answers large enough to come in pieces', () => {
    // Names of several scripts and planes, some beyond the first (four UTF-8 bytes), and the two
    // separators that JSON allows in a text and older script grammars do not. Each name begins
    // with its number, so that the listing's order is the order they were made in.
    const WORDS = ['Ünïcödé', '日本語の名前', 'Ελληνικά', 'emoji 😀🎉', 'עברית', 'line\u2028para\u2029', 'plain, "quoted" [x]'];
    const COUNT = 12000; // some megabytes of answer: several pieces
    let folder;
    let names;

    before(() => {
      folder = join(world.root, 'large-answer');
      mkdirSync(folder);
      names = Array.from({ length: COUNT }, (_, i) => `${String(i).padStart(5, '0')} ${WORDS[i % WORDS.length]}.txt`);
      for (const name of names) closeSync(openSync(join(folder, name), 'w'));
    });

    const listInPage = `const [path, calls, done] = arguments;
      const list = () => window.__shell.invoke('read_directory', { path, showHidden: false });
      Promise.all(Array.from({ length: calls }, list)).then(
        (answers) => done({ ok: true, names: answers.map((answer) => answer.slice(1).map((row) => row[0])) }),
        (error) => done({ ok: false, error: String(error) }));`;

    it('hands over every entry in order with its exact name', () =>
      step(world, 'bridge-large', async () => {
        const answer = await app.session.executeAsync(listInPage, [folder, 1]);
        assert.equal(answer.ok, true, answer.error);
        assert.deepEqual(answer.names[0], names);
      }));

    it('answers each of many large calls in flight once, beside small ones', () =>
      step(world, 'bridge-large-many', async () => {
        const answers = await app.session.executeAsync(
          `const [path, done] = arguments;
           const calls = [];
           for (let i = 0; i < 12; i++) {
             calls.push(i % 3
               ? window.__shell.invoke('read_directory', { path, showHidden: false }).then((answer) => answer.length - 1)
               : window.__shell.invoke('nope_' + i).catch((error) => String(error)));
           }
           Promise.all(calls).then(done, (error) => done(String(error)));`,
          [folder],
        );
        answers.forEach((answer, i) => assert.equal(answer, i % 3 ? COUNT : `Command nope_${i} not found`, `call ${i}`));
      }));

    it('hands a taker the answer piece by piece in order, and leaves the rest once it stops', () =>
      step(world, 'bridge-large-taken', async () => {
        const answer = await app.session.executeAsync(
          `const [path, done] = arguments;
           const list = (take) => window.__shell.invoke('read_directory', { path, showHidden: false }, take);
           (async () => {
             const pieces = [];
             const whole = await list((elements) => pieces.push(elements));
             let stoppedAfter = 0;
             const stopped = await list(() => {
               stoppedAfter += 1;
               return false;
             });
             const after = await window.__shell.invoke('read_directory', { path, showHidden: false });
             const names = pieces.flat().slice(1).map((row) => row[0]);
             done({ whole, pieces: pieces.length, names, stopped, stoppedAfter, after: after.length - 1 });
           })().catch((error) => done({ error: String(error) }));`,
          [folder],
        );
        assert.equal(answer.error, undefined, answer.error);
        assert.equal(answer.whole, true);
        assert.ok(answer.pieces > 1, `${answer.pieces} pieces`);
        assert.deepEqual(answer.names, names);
        assert.deepEqual([answer.stopped, answer.stoppedAfter, answer.after], [false, 1, COUNT]);
      }));

    it('rejects a failure that names the longest path the system takes with its whole text', () =>
      step(world, 'bridge-large-error', async () => {
        // Names of 254 bytes up to the 4095 bytes of a path.
        let missing = folder;
        while (Buffer.byteLength(missing) + 255 <= 4095) missing = join(missing, 'ü'.repeat(127));
        missing = join(missing, 'x'.repeat(4095 - Buffer.byteLength(missing) - 1));
        assert.equal(Buffer.byteLength(missing), 4095);
        const answer = await app.invoke('read_directory', { path: missing, showHidden: false });
        assert.deepEqual(answer, { ok: false, error: `Path does not exist: ${missing}` });
      }));

    it('keeps a name that a script would read as a prototype', () =>
      step(world, 'bridge-large-proto', async () => {
        closeSync(openSync(join(folder, '__proto__'), 'w'));
        try {
          const answer = await app.session.executeAsync(listInPage, [folder, 1]);
          assert.equal(answer.ok, true, answer.error);
          assert.deepEqual([...answer.names[0]].sort(), [...names, '__proto__'].sort());
        } finally {
          rmSync(join(folder, '__proto__'));
        }
      }));

    it('fails a call once when a piece of its answer goes missing or cannot be read', () =>
      step(world, 'bridge-large-lost', async () => {
        // A piece is handed to the call before the shell's own answer can arrive: right after
        // the call is posted, in the same task.
        const answers = await app.session.executeAsync(
          `const [path, done] = arguments;
           const handler = window.webkit.messageHandlers.shellIpc;
           const post = handler.postMessage.bind(handler);
           const cases = [
             [[1, 1, '[1]']],                  // the first piece missing
             [[0, 1, '[1]'], [0, 1, '[2]']],   // one piece twice
             [[0, 1, '[1]'], [2, 0, '[3]']],   // one between them missing
             [[0, 1, '[1,']],                  // a piece that is not JSON
           ];
           let pieces = [];
           handler.postMessage = (text) => {
             post(text);
             const id = JSON.parse(text.slice(text.indexOf('{'))).id;
             for (const [part, more, piece] of pieces) window.__shell.__answerText(id, 1, piece, part, more);
           };
           (async () => {
             const answers = [];
             for (const injected of cases) {
               pieces = injected;
               const answer = await window.__shell.invoke('read_directory', { path, showHidden: false }).then(
                 (value) => ({ ok: true, length: value.length }), (error) => ({ ok: false, error: String(error) }));
               answers.push(answer);
             }
             pieces = [];
             delete handler.postMessage;
             const after = await window.__shell.invoke('read_directory', { path, showHidden: false });
             answers.push({ ok: true, length: after.length - 1 });
             done(answers);
           })().catch((error) => done(String(error)));`,
          [folder],
        );
        assert.ok(Array.isArray(answers), answers);
        const missing = { ok: false, error: 'a piece of the answer went missing' };
        assert.deepEqual(answers.slice(0, 3), [missing, missing, missing]);
        assert.equal(answers[3].ok, false);
        assert.match(answers[3].error, /JSON/);
        assert.deepEqual(answers[4], { ok: true, length: COUNT });
      }));

    it('tells the shell after each piece whether the call takes more of its answer', () =>
      step(world, 'bridge-large-more', async () => {
        // Pieces handed to the call right after it is posted, as in the test before; the
        // shell's own answer then finds the call settled.
        const told = await app.session.executeAsync(
          `const [path, done] = arguments;
           const handler = window.webkit.messageHandlers.shellIpc;
           const post = handler.postMessage.bind(handler);
           let told = null;
           handler.postMessage = (text) => {
             post(text);
             const id = JSON.parse(text.slice(text.indexOf('{'))).id;
             told = [0, 1, 2].map((part) => window.__shell.__answerText(id, 1, '[' + part + ']', part, part < 2 ? 1 : 0));
           };
           const stopsAtTheSecond = () => {
             let taken = 0;
             return () => ++taken < 2;
           };
           (async () => {
             const results = [];
             for (const take of [undefined, () => true, stopsAtTheSecond()]) {
               await window.__shell.invoke('read_directory', { path, showHidden: false }, take);
               results.push(told);
             }
             delete handler.postMessage;
             done(results);
           })().catch((error) => done(String(error)));`,
          [folder],
        );
        assert.deepEqual(told, [
          [true, true, false],
          [true, true, false],
          [true, false, false],
        ]);
      }));

    it('gives a reloaded page none of the pieces its old document asked for', () =>
      step(world, 'bridge-large-reload', async () => {
        const oldIds = await app.session.execute(
          `const handler = window.webkit.messageHandlers.shellIpc;
           const post = handler.postMessage.bind(handler);
           const ids = [];
           handler.postMessage = (text) => { ids.push(JSON.parse(text.slice(text.indexOf('{'))).id); post(text); };
           for (let i = 0; i < 4; i++) window.__shell.invoke('read_directory', { path: arguments[0], showHidden: false });
           delete handler.postMessage;
           setTimeout(() => location.reload(), 0);
           return ids;`,
          [folder],
        );
        await waitFor('the reloaded page', () =>
          app.session.execute('return !!(window.__shell && document.querySelector(\'[data-testid="title-bar"]\'));'),
        );
        // The new document numbers its calls from 1 again: enough calls to reuse the old numbers.
        const count = Math.max(...oldIds) + 10;
        const answers = await app.session.executeAsync(
          `const [count, done] = arguments;
           const calls = [];
           for (let i = 0; i < count; i++) calls.push(window.__shell.invoke('get_cli_target').then((v) => Array.isArray(v) ? 'a listing' : 'own', (e) => String(e)));
           Promise.all(calls).then(done);`,
          [count],
        );
        assert.deepEqual(answers, Array(count).fill('own'));
      }));
  });
});

