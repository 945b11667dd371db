// The installed package in headless chromium, imported by its name through
// an import map: hello.yaml gives vorlo's bytes, a bad song a SongError.
// A screenshot of the test page is kept in build/js-test.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromiumOrWhyNot, serveFolder } from '../../playground/test/harness.js';
import { nativeWav, repository } from '../../playground/test/native.js';
import { installed } from './installed.mjs';

const { browser, whyNot } = await chromiumOrWhyNot();

const page = `<!doctype html>
<meta charset="utf-8">
<title>vorlo package</title>
<script type="importmap">{ "imports": { "vorlo": "./node_modules/vorlo/vorlo.js" } }</script>
<pre id="out">loading</pre>
<script type="module">
  import { render, check, SongError } from 'vorlo';
  window.vorlo = { render, check, SongError };
  document.getElementById('out').textContent = 'ready';
</script>
`;

describe('the installed package in chromium', { skip: whyNot ?? false }, () => {
  let server;
  let tab;
  before(async () => {
    writeFileSync(join(installed, 'index.html'), page);
    server = await serveFolder(installed);
    tab = await browser.newPage();
    tab.on('pageerror', (error) => console.log(`page error: ${error.message}`));
    await tab.goto(server.url);
    await tab.waitForFunction(() => window.vorlo, { timeout: 60000 });
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  test('hello.yaml renders to vorlo\'s file', async () => {
    const song = readFileSync(join(repository, 'examples/hello.yaml'), 'utf8');
    const result = await tab.evaluate(async (text) => {
      const r = window.vorlo.render(text);
      const digest = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
        .map((b) => b.toString(16).padStart(2, '0')).join('');
      document.getElementById('out').textContent = r.log.join('\n');
      return { wav: await digest(r.wav()), frames: r.frames, samples: r.samples.length, first: Array.from(r.samples.subarray(0, 8)) };
    }, song);
    assert.equal(result.wav, nativeWav(song).sha);
    assert.equal(result.frames, 211680);
    assert.equal(result.samples, 2 * 211680);
    const artefacts = join(repository, 'build/js-test');
    mkdirSync(artefacts, { recursive: true });
    await tab.screenshot({ path: join(artefacts, 'rendered.png') });
  });

  test('a bad song throws a SongError carrying its diagnostics', async () => {
    const thrown = await tab.evaluate(() => {
      try {
        window.vorlo.render('name: [unclosed\n');
        return null;
      } catch (error) {
        return { isSongError: error instanceof window.vorlo.SongError, diagnostics: error.diagnostics, message: error.message };
      }
    });
    assert.equal(thrown.isSongError, true);
    assert.equal(thrown.diagnostics[0].severity, 'error');
    assert.match(thrown.message, /^Failed to load song: yaml: /);
  });
});
