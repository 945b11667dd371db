// The built playground page (build/playground, or PLAYGROUND) in headless
// chromium: renders match the golden table and the native program, faults
// point at their lines, downloads carry vorlo's file name. A screenshot
// after a render is kept in build/playground-test.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';
import { createDeflateRaw, deflateRawSync, inflateRawSync } from 'node:zlib';
import { chromiumOrWhyNot, serveFolder } from './harness.js';
import { nativeWav, repository, sha256 } from './native.js';

const pageDir = join(repository, process.env.PLAYGROUND ?? 'build/playground');
const artefacts = join(repository, 'build/playground-test');

const golden = new Map(
  readFileSync(join(repository, 'tests/golden/golden.tsv'), 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split('\t')),
);

// The address of the page with `song` in it, encoded here independently of
// the page's own code.
const linkTo = (url, song) =>
  `${url}#song=${deflateRawSync(Buffer.from(song)).toString('base64url')}`;
const songOf = (hash) => inflateRawSync(Buffer.from(hash.replace(/^#song=/, ''), 'base64url')).toString();

let server = null;
const { browser, whyNot } = await chromiumOrWhyNot();

describe('playground page in chromium', { skip: whyNot ?? false }, () => {
  let page;
  let downloads;

  before(async () => {
    server = await serveFolder(pageDir);
    page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
    downloads = mkdtempSync(join(tmpdir(), 'vorlo-downloads-'));
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  async function open(url) {
    await page.goto('about:blank');
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
  }

  async function renderWith(action) {
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
    await action();
    await page.waitForFunction(() => document.body.dataset.state === 'done', { timeout: 120_000 });
  }
  const clickRender = () => renderWith(() => page.click('#render'));

  // Clicks the download link; gives the file's name and SHA-256 once saved.
  async function downloadWav() {
    const before = new Set(readdirSync(downloads));
    await page.click('#download');
    for (let tries = 0; tries < 200; ++tries) {
      const saved = readdirSync(downloads).filter((name) => !before.has(name) && !name.endsWith('.crdownload'));
      if (saved.length === 1) return { name: saved[0], sha: sha256(readFileSync(join(downloads, saved[0]))) };
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('no download arrived');
  }

  // The name and SHA-256 of the WAV the download link offers, read in the
  // page (a second download from one page would wait for the user's leave).
  const offeredWav = () => page.$eval('#download', async (link) => {
    const digest = await crypto.subtle.digest('SHA-256', await (await fetch(link.href)).arrayBuffer());
    const sha = [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
    return { name: link.download, sha };
  });

  const markedLines = () => page.$$eval('.cm-content .cm-line', (lines) =>
    lines.flatMap((line, index) => (line.classList.contains('cm-fault-line') ? [index + 1] : [])));
  const logText = () => page.$eval('#log', (log) => log.textContent);
  const painted = (id) => page.$eval(id, (canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let count = 0;
    for (let i = 3; i < data.length; i += 4) count += data[i] > 0 ? 1 : 0;
    return count;
  });

  test('an example picked from the menu renders to its golden bytes, heard and seen', async () => {
    await open(server.url);
    // The roll draws the checker's answer, which may come after the render.
    await checked(() => page.select('#examples', 'waveforms.yaml'));
    await clickRender();

    const log = await logText();
    const browserDate = await page.evaluate(() => {
      const now = new Date();
      const two = (n) => String(n).padStart(2, '0');
      return `${now.getFullYear()}/${two(now.getMonth() + 1)}/${two(now.getDate())}`;
    });
    const lines = log.trimEnd().split('\n');
    assert.match(lines[0], new RegExp(`^${browserDate} \\d{2}:\\d{2}:\\d{2} Loading song from: song.yaml$`));
    assert.match(log, /Success! Generated 'Four Colours' in \d+\.\d{3}s\nFile size: \d+ bytes\nOutput: Four Colours.wav\n$/);
    assert.equal(await page.$eval('#player', (player) => !player.hidden && player.src.startsWith('blob:')), true);
    assert.ok((await painted('#waveform')) > 1000, 'the waveform is drawn');
    assert.ok((await painted('#piano-roll')) > 100, 'the piano-roll is drawn');
    mkdirSync(artefacts, { recursive: true });
    await page.screenshot({ path: join(artefacts, 'after-render.png') });

    const wav = await downloadWav();
    assert.equal(wav.name, 'Four Colours.wav');
    assert.equal(wav.sha, golden.get('examples/waveforms.yaml'));
  });

  test('a note changed in the editor renders anew, as the native program renders the new song', async () => {
    await open(server.url);
    await page.select('#examples', 'song.yaml');
    await clickRender();
    const first = await downloadWav();
    assert.equal(first.sha, golden.get('examples/song.yaml'));
    const firstHash = await page.evaluate(() => location.hash);

    // The lead's pattern ends "G4, E4]": its last note becomes A4.
    const lines = await page.$$('.cm-content .cm-line');
    const texts = await Promise.all(lines.map((line) => line.evaluate((element) => element.textContent)));
    const leadLine = texts.findIndex((text) => text.endsWith('pattern: [C4, E4, G4, ., C5, ., G4, E4]'));
    assert.ok(leadLine >= 0);
    await lines[leadLine].click();
    await page.keyboard.press('End');
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type('A4]');
    await renderWith(async () => {
      await page.keyboard.down('Control');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Control');
    });
    // The address holds the edited song.
    await page.waitForFunction((old) => location.hash !== old, {}, firstHash);
    const edited = songOf(await page.evaluate(() => location.hash));
    assert.match(edited, /pattern: \[C4, E4, G4, \., C5, \., G4, A4\]\n/);
    const second = await offeredWav();
    assert.notEqual(second.sha, first.sha);
    assert.deepEqual(second, nativeWav(edited));
  });

  test('a song with type faults shows their texts and marks their lines', async () => {
    const song = 'name: Faulty\nbpm: fast\nlength: 1\ntracks:\n  - name: lead\n    instrument: sine\n' +
      '    pan: left\n    pattern: [C4]\n';
    await open(linkTo(server.url, song));
    await clickRender();

    const log = await logText();
    assert.match(log, /Failed to load song: yaml: unmarshal errors:\n  line 2: cannot unmarshal !!str `fast` into int\n  line 7: cannot unmarshal !!str `left` into float64\n$/);
    assert.deepEqual(await page.$$eval('#faults a.fault', (links) => links.map((link) => link.dataset.line)), ['2', '7']);
    assert.deepEqual(await markedLines(), [2, 7]);
    // The fatal entry is styled as fatal, its first line and the fault
    // lines after it; the lines before it are plain. The log is text only:
    // the links are the report's, above.
    assert.deepEqual(await page.$$eval('#log > *', (lines) => lines.map((line) => `${line.tagName} ${line.className}`)),
      ['SPAN ', 'SPAN fatal', 'SPAN fatal', 'SPAN fatal']);
    assert.equal(await page.$eval('#player', (player) => player.hidden), true);
    assert.equal(await page.$eval('#download', (link) => link.hidden), true);

    // A fault line leads to its line in the editor.
    await page.click('#faults a.fault[data-line="7"]');
    const selected = await page.evaluate(() => getSelection().toString());
    assert.equal(selected, '    pan: left');

    // A link to another song pasted into the address of the open page
    // brings that song; its syntax fault's line is linked and marked the
    // same way, and the marks of the render before are gone.
    const broken = 'name: Broken\nbpm: 120\ntracks:\n  - name: a\n   pattern: [C4]\n';
    await page.evaluate((link) => { location.href = link; }, linkTo(server.url, broken));
    await page.waitForFunction(() => document.querySelector('.cm-content').textContent.startsWith('name: Broken'));
    await clickRender();
    assert.match(await logText(), /Failed to load song: yaml: line 3: did not find expected '-' indicator\n$/);
    assert.deepEqual(await page.$$eval('#faults a.fault', (links) => links.map((link) => link.dataset.line)), ['3']);
    assert.deepEqual(await markedLines(), [3]);
  });

  test('the download is named as vorlo names the file, for names in any script', async () => {
    await open(server.url);
    await page.select('#examples', 'unicode-name.yaml');
    await clickRender();
    const example = await downloadWav();
    assert.equal(example.name, 'Café Nocturne- 夜曲.wav');
    assert.equal(example.sha, golden.get('examples/unicode-name.yaml'));

    const song = 'name: "Ünïcødé/日本 ½ ١٢ 🎵"\nbpm: 240\nlength: 1\ntracks:\n  - instrument: saw\n' +
      '    volume: 1\n    pattern: [A4]\n';
    await open(linkTo(server.url, song));
    await clickRender();
    const named = await downloadWav();
    assert.equal(named.name, 'Ünïcødé-日本 ½ ١٢ -.wav');
    assert.deepEqual(named, nativeWav(song));
  });

  const shot = async (name) => {
    mkdirSync(artefacts, { recursive: true });
    await page.screenshot({ path: join(artefacts, `${name}.png`), fullPage: true });
  };
  const rollKeys = () => page.$eval('#piano-roll', (roll) => roll.dataset.keys);
  // Does `action`, then waits until the views show the checker's answer for
  // the text as it is then.
  const checked = async (action = async () => {}) => {
    await action();
    await page.waitForFunction(() => document.body.dataset.checking === 'false');
  };
  // Replaces the editor's whole text as a user would: select all, paste.
  const typeSong = (song) => checked(async () => {
    await page.focus('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.$eval('.cm-content', (content, text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, song);
  });
  // Waits until the sound shown is of the editor's text as it is.
  const soundFollows = () => page.waitForFunction(
    () => document.body.dataset.sound === 'current' && document.body.dataset.state !== 'rendering', { timeout: 60_000 });
  const editorText = () => page.$$eval('.cm-content .cm-line', (lines) => lines.map((line) => line.textContent).join('\n'));

  test('the playhead follows the player on the roll and the mix, and a seek moves it', async () => {
    await open(server.url);
    await page.select('#examples', 'song.yaml');
    await clickRender();
    // 120 BPM: half a second a beat.
    await page.$eval('#player', (player) => player.play());
    await page.waitForFunction(() => document.querySelector('#player').currentTime > 1);
    for (let sample = 0; sample < 5; ++sample) {
      const { time, beat, rollBeat } = await page.evaluate(() => new Promise((resolve) => {
        requestAnimationFrame(() => requestAnimationFrame(() => resolve({
          time: document.querySelector('#player').currentTime,
          beat: Number(document.body.dataset.playheadBeat),
          rollBeat: Number(document.querySelector('#piano-roll').dataset.playhead),
        })));
      }));
      assert.ok(Math.abs(rollBeat - time / 0.5) < 1, `roll at beat ${rollBeat}, player at ${time} s`);
      assert.ok(Math.abs(beat - Math.floor(time / 0.5)) <= 1, `beat ${beat}, player at ${time} s`);
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
    await shot('playhead-playing');
    // A click on the mix, 78 % in, seeks there: 3.12 s, beat 6.
    await page.$eval('#player', (player) => player.pause());
    const mix = await page.$eval('#waveform', (canvas) => {
      canvas.scrollIntoView({ block: 'center' });
      return canvas.getBoundingClientRect().toJSON();
    });
    await page.mouse.click(mix.x + mix.width * 0.78, mix.y + mix.height / 2);
    await page.waitForFunction(() => document.body.dataset.playheadBeat === '6');
    // 3.4 s is 6.8 beats: the seventh beat still sounds.
    await page.$eval('#player', (player) => { player.currentTime = 3.4; });
    await page.waitForFunction(() => document.querySelector('#piano-roll').dataset.playhead === '6.800');
    assert.equal(await page.evaluate(() => document.body.dataset.playheadBeat), '6');
    // The entries sounding at beat 7: the lead's G4 and the bass's G2.
    assert.deepEqual(await page.$$eval('.cm-sounding', (marks) => marks.map((mark) => mark.textContent)), ['G4', 'G2']);
    await shot('playhead-sought');

    // Zoomed in four times and scrolled to its end, the mix shows the last
    // quarter of the song: a click in its middle seeks to 7/8 of 4 s.
    await page.click('#zoom-in');
    await page.click('#zoom-in');
    await page.$eval('#mix-scroller', (scroller) => { scroller.scrollLeft = scroller.scrollWidth; });
    const zoomed = await page.$eval('#waveform', (canvas) => canvas.getBoundingClientRect().toJSON());
    await page.mouse.click(zoomed.x + zoomed.width / 2, zoomed.y + zoomed.height / 2);
    await page.waitForFunction(() => Math.abs(document.querySelector('#player').currentTime - 3.5) < 0.01);
  });

  test('the roll keeps its keys while a note moves within them and widens for one that leaves', async () => {
    const song = (note) => `name: Range\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: sine\n` +
      `    volume: 0.5\n    pattern: [C4, ${note}, G4, C5]\n`;
    await open(linkTo(server.url, song('E4')));
    await checked();
    const keys = await rollKeys();
    const names = keys.split('-');
    assert.ok(names.length === 2 && names[0] !== names[1], keys);
    await shot('range-before');
    await typeSong(song('A4'));
    assert.equal(await rollKeys(), keys);
    await typeSong(song('D4'));
    assert.equal(await rollKeys(), keys);
    await shot('range-moved-within');
    await typeSong(song('C7'));
    const wider = await rollKeys();
    assert.equal(wider.split('-')[0], names[0]);
    assert.equal(wider.split('-')[1], 'C#7');

    // A line half typed: the roll keeps the song as it last loaded, faded,
    // and a click on it changes nothing.
    const broken = song('C7').replace('length: 1', 'length: [1');
    await typeSong(broken);
    assert.equal(await page.$eval('#piano-roll', (roll) => roll.dataset.stale), 'true');
    assert.equal(await rollKeys(), wider);
    await shot('range-stale');
    await page.click('#piano-roll');
    assert.equal(await editorText(), broken);
    await typeSong(song('C7'));
    assert.equal(await page.$eval('#piano-roll', (roll) => roll.dataset.stale), 'false');
  });

  test("the checker's report lists a typo with its line, and its suggestion fixes the entry in place", async () => {
    const song = 'name: Typo\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: sine\n' +
      '    volume: 0.5\n    pattern: [C4, g4, E4]  # the second note\n';
    await open(linkTo(server.url, song));
    await checked();
    const items = () => page.$$eval('#diagnostics li', (list) => list.map((item) => item.textContent));
    const [item, ...others] = await items();
    assert.deepEqual(others, []);
    assert.match(item, /^Line 8warning: pattern entry "g4" is neither a rest nor a note: it plays 440 Hz; did you mean "G4"\?Use "G4"$/);
    await checked(() => page.click('#diagnostics li button.fix'));
    assert.equal(await editorText(), song.replace('g4', 'G4'));
    assert.deepEqual(await items(), []);
  });

  test('the tone view draws the four waveforms differently', async () => {
    const song = 'name: Shapes\nbpm: 120\nlength: 1\ntracks:\n' + ['sine', 'square', 'saw', 'triangle']
      .map((wave) => `  - name: ${wave}\n    instrument: ${wave}\n    volume: 0.5\n    pattern: [A3]\n`).join('');
    await open(linkTo(server.url, song));
    await page.waitForFunction(() => document.querySelector('#tones').getAttribute('aria-label').includes('triangle, triangle: '));
    // One row a track: where its right part is drawn on (neither background
    // nor the axis), as pixels.
    const rows = await page.$eval('#tones', (canvas) => {
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      const tracks = canvas.getAttribute('aria-label').split(';').length;
      const height = canvas.height / tracks;
      return [...Array(tracks).keys()].map((t) => {
        let picture = '';
        for (let y = Math.floor(t * height); y < Math.floor((t + 1) * height); y += 2) {
          for (let x = Math.floor(canvas.width * 0.6); x < canvas.width; x += 3) {
            const [r, g, b] = data.subarray((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 3);
            picture += Math.min(r, g, b) < 180 || Math.max(r, g, b) - Math.min(r, g, b) > 60 ? '1' : '0';
          }
        }
        return picture;
      });
    });
    assert.equal(new Set(rows).size, rows.length, 'every track looks different');
    await shot('tones');
  });

  const diagnosticItems = () => page.$$eval('#diagnostics li', (items) => items.map((item) => ({
    line: item.querySelector('.go').textContent,
    text: item.querySelector('.text').textContent,
    fix: item.querySelector('.fix')?.textContent ?? null,
  })));

  test('the typo song shows its warnings with their lines as it is typed, and a fix corrects the text', async () => {
    const typo = 'name: Typo\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: piano\n' +
      '    volume: 0.5\n    pattern: [c2, ., G, .]  # two typos\n';
    await open(linkTo(server.url, 'name: Start\n'));
    await checked();
    await typeSong(typo);
    const items = await diagnosticItems();
    assert.deepEqual(items.map(({ line, fix }) => [line, fix]),
      [['Line 6', null], ['Line 8', 'Use "C2"'], ['Line 8', 'Use "G4"']]);
    assert.match(items[0].text, /^warning: instrument "piano" is not sine, square, saw or triangle: the track is silent$/);
    assert.match(items[1].text, /"c2" is neither a rest nor a note: it plays 440 Hz; did you mean "C2"\?$/);
    // The sound follows without a press of Render.
    await soundFollows();
    assert.match(await logText(), /Success! Generated 'Typo'/);
    // Marked in the editor where each one points.
    assert.deepEqual(await page.$$eval('.cm-lintRange', (marks) => marks.map((mark) => mark.textContent)),
      ['piano', 'c2', 'G']);
    assert.match(await page.$eval('#track-legend', (legend) => legend.textContent), /lead \(piano, silent: "piano" is no instrument\)/);
    await shot('typo-warnings');

    await page.click('#diagnostics li:nth-child(2) .go');
    assert.equal(await page.evaluate(() => getSelection().anchorNode.parentElement.closest('.cm-line').textContent),
      '    pattern: [c2, ., G, .]  # two typos');
    await checked(() => page.click('#diagnostics li:nth-child(2) .fix'));
    assert.equal(await editorText(), typo.replace('[c2,', '[C2,'));
    await checked(() => page.click('#diagnostics li:nth-child(2) .fix'));
    assert.equal(await editorText(), typo.replace('[c2, ., G,', '[C2, ., G4,'));
    assert.deepEqual((await diagnosticItems()).map(({ line }) => line), ['Line 6']);
    await shot('typo-fixed');
  });

  // The box of the roll's cell at `beat` (from 0) and `keyName`, in the
  // canvas's CSS pixels, and the canvas's place on the page.
  async function cellBox(beat, keyName) {
    const names = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
    const keyOf = (name) => names.indexOf(name.slice(0, -1)) + 12 * (Number(name.at(-1)) + 1);
    const { canvas, grid, keys, scroll } = await page.$eval('#piano-roll', (roll) => ({
      canvas: roll.getBoundingClientRect().toJSON(), grid: roll.dataset.grid, keys: roll.dataset.keys,
      scroll: roll.parentElement.scrollLeft,
    }));
    const [keyboard, header, row, width] = grid.split(' ').map(Number);
    const high = keyOf(keys.split('-')[1]);
    return { canvas, x: keyboard + beat * width - scroll, y: header + (high - keyOf(keyName)) * row, width, height: row };
  }

  // Clicks the middle of the roll's cell at `beat` and `keyName`.
  async function clickCell(beat, keyName) {
    const { canvas, x, y, width, height } = await cellBox(beat, keyName);
    await checked(() => page.mouse.click(canvas.x + x + width / 2, canvas.y + y + height / 2));
  }

  // Whether the roll outlines the cell in the colour of faults: the middle
  // of its top edge, which no neighbour in the row shares.
  async function outlined(beat, keyName) {
    const box = await cellBox(beat, keyName);
    return page.$eval('#piano-roll', (roll, { x, y, width }) => {
      const ratio = devicePixelRatio;
      const { data } = roll.getContext('2d').getImageData(Math.round((x + 4) * ratio), Math.round((y - 1) * ratio),
        Math.round((width - 8) * ratio), Math.round(3 * ratio));
      const fault = getComputedStyle(document.body).getPropertyValue('--fault').trim().match(/[0-9a-f]{2}/gi)
        .map((hex) => parseInt(hex, 16));
      for (let i = 0; i < data.length; i += 4) {
        if (fault.every((value, c) => Math.abs(data[i + c] - value) < 12)) return true;
      }
      return false;
    }, box);
  }

  test('on a small song: the unreadable note alone is marked, a click moves a note within its column, a stale roll edits nothing', async () => {
    const song = 'name: Small\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: sine\n' +
      '    volume: 0.5\n    pattern: [C4, E4, a4, A4]\n';
    await open(linkTo(server.url, song));
    await checked();
    assert.equal(await page.$eval('#checker-count', (count) => count.textContent), '(1 warning)');
    // "a4" plays 440 Hz as a fall-back, "A4" as itself.
    assert.deepEqual([await outlined(2, 'A4'), await outlined(3, 'A4'), await outlined(0, 'C4')], [true, false, false]);
    // Alike unreadable notes of one line, told of in one warning, are each outlined.
    await typeSong(song.replace('[C4, E4, a4, A4]', '[x, C4, x, x]'));
    assert.equal(await page.$eval('#checker-count', (count) => count.textContent), '(1 warning)');
    assert.deepEqual(await Promise.all([[0, 'A4'], [1, 'C4'], [2, 'A4'], [3, 'A4']].map(([beat, key]) => outlined(beat, key))),
      [true, false, true, true]);
    await typeSong(song);
    await soundFollows();
    const toneAt = async (beat) => {
      await page.$eval('#tone-beat', (input, value) => {
        input.value = value;
        input.dispatchEvent(new Event('input'));
      }, String(beat));
      return page.$eval('#tones', (tones) => tones.getAttribute('aria-label'));
    };
    assert.equal(await toneAt(3), 'Tones at beat 3: lead, sine: a4 440.00 Hz (fallback)');
    assert.equal(await toneAt(4), 'Tones at beat 4: lead, sine: A4 440.00 Hz');

    // A click above a note in its column moves it there.
    await clickCell(1, 'F4');
    assert.equal(await editorText(), song.replace('E4', 'F4'));

    // A line typed to where the song no longer loads: the roll shows it as
    // it last loaded, and a click on its note changes nothing.
    const lines = await page.$$('.cm-content .cm-line');
    await lines[2].click();
    await page.keyboard.press('End');
    await checked(() => page.keyboard.type(']'));
    assert.equal(await page.$eval('#piano-roll', (roll) => roll.dataset.stale), 'true');
    await clickCell(0, 'C4');
    assert.equal(await editorText(), song.replace('E4', 'F4').replace('length: 1', 'length: 1]'));
  });

  test('a click on the roll changes exactly one entry, undoably, and the render is the native program\'s', async () => {
    await open(server.url);
    await checked(() => page.select('#examples', 'song.yaml'));
    const original = await editorText();
    const keys = await rollKeys();

    await clickCell(3, 'A4');  // the lead's rest at beat 4 becomes A4
    const once = await editorText();
    assert.equal(once, original.replace('[C4, E4, G4, ., C5', '[C4, E4, G4, A4, C5'));
    await clickCell(0, 'C4');  // the lead's C4 becomes a rest
    assert.equal(await editorText(), once.replace('[C4, E4, G4, A4', '[., E4, G4, A4'));
    // The bass, chosen, by the keyboard alone: its G2 (beat 3) becomes a rest.
    await page.click('#track-legend input[value="1"]');
    await page.focus('#piano-roll');
    const cursor = () => page.$eval('#roll-cursor', (element) => element.textContent);
    while (!(await cursor()).startsWith('Bar 1, beat 3, ')) await page.keyboard.press('ArrowRight');
    while (!(await cursor()).includes(', G2')) await page.keyboard.press('ArrowDown');
    assert.equal(await cursor(), 'Bar 1, beat 3, G2: played by bass');
    await checked(() => page.keyboard.press('Enter'));
    const edited = await editorText();
    assert.equal(edited, once.replace('[C4, E4, G4, A4', '[., E4, G4, A4').replace('      - G2\n', '      - .\n'));
    assert.equal(await rollKeys(), keys, 'the key range stays');
    await shot('roll-edited');

    await clickRender();
    assert.deepEqual(await offeredWav(), nativeWav(edited));

    // Undo goes back edit by edit.
    await page.focus('.cm-content');
    await checked(async () => {
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
    });
    assert.equal(await editorText(), once.replace('[C4, E4, G4, A4', '[., E4, G4, A4'));
  });

  test('the sound follows the text: an example picked, a note clicked, a line broken', async () => {
    await open(server.url);
    await page.select('#examples', 'hello.yaml');
    await soundFollows();
    assert.deepEqual(await offeredWav(), { name: 'Hello Tune.wav', sha: golden.get('examples/hello.yaml') });
    assert.equal(await page.$eval('#player', (player) => player.src), await page.$eval('#download', (link) => link.href));

    await checked();
    await clickCell(7, 'C4');  // the tune's last beat, a rest, becomes C4
    await soundFollows();
    const edited = await editorText();
    assert.match(edited, /\[C4, E4, G4, E4, F4, D4, C4, C4\]/);
    assert.deepEqual(await offeredWav(), nativeWav(edited));

    // Paused on the second beat: the playhead there, the entries boxed.
    await page.$eval('#player', (player) => { player.currentTime = 0.9; });
    await page.waitForFunction(() => document.body.dataset.playheadBeat === '1');
    assert.deepEqual(await page.$$eval('.cm-sounding', (marks) => marks.map((mark) => mark.textContent)), ['E4']);
    // A failed render takes them away with the sound.
    const lines = await page.$$('.cm-content .cm-line');
    await lines[1].click();
    await page.keyboard.press('End');
    await page.keyboard.type(' [');
    await soundFollows();
    assert.match(await logText(), /Failed to load song/);
    assert.deepEqual(await page.$$eval('.cm-sounding', (marks) => marks.length), 0);
    assert.equal(await page.$eval('#piano-roll', (roll) => roll.dataset.playhead), '');
    assert.equal(await page.evaluate(() => document.body.dataset.playheadBeat), '-1');
    assert.equal(await page.$eval('#player', (player) => player.hidden), true);
  });

  test('a song too long to render at each change is marked out of date until it is rendered', async () => {
    // Twenty tracks for 150 s (75 bars at 120 BPM): more than sixteen for two minutes.
    const song = 'name: Long Sketch\nbpm: 120\nlength: 75\ntracks:\n  - name: lead\n    instrument: saw\n' +
      '    volume: 0.5\n    pattern: [C4, E4]\n    loop: true\n' +
      '  - &pad {name: pad, instrument: sine, volume: 0.1, pattern: [C3], loop: true}\n' + '  - *pad\n'.repeat(18);
    await open(linkTo(server.url, song));
    await checked();
    assert.equal(await page.evaluate(() => document.body.dataset.sound), 'current');
    const visible = (id) => page.$eval(id, (element) => getComputedStyle(element).display !== 'none');
    assert.equal(await visible('#sound-stale'), false);
    await checked(() => clickCell(1, 'D4'));
    assert.equal(await page.evaluate(() => document.body.dataset.sound), 'stale');
    assert.equal(await visible('#sound-stale'), true);
    assert.equal(await page.$eval('#player', (player) => getComputedStyle(player).opacity), '0.45');
    assert.match(await page.$eval('#download', (link) => getComputedStyle(link, '::after').content), /out of date/);
    await clickRender();
    assert.equal(await page.evaluate(() => document.body.dataset.sound), 'current');
    assert.equal(await visible('#sound-stale'), false);
    assert.deepEqual(await offeredWav(), nativeWav(song.replace('[C4, E4]', '[C4, D4]')));
  });

  test('on the roll, Ctrl+Z undoes and Ctrl+Shift+Z redoes its edit, and Ctrl+Enter only renders', async () => {
    const song = 'name: Keys\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: sine\n' +
      '    volume: 0.5\n    pattern: [C4, E4, G4, C5]\n';
    await open(linkTo(server.url, song));
    await checked();
    await clickCell(1, 'F4');
    const edited = song.replace('E4', 'F4');
    assert.equal(await editorText(), edited);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'piano-roll');
    const chord = async (...keys) => {
      for (const key of keys) await page.keyboard.down(key);
      for (const key of keys.reverse()) await page.keyboard.up(key);
    };
    await checked(() => chord('Control', 'z'));
    assert.equal(await editorText(), song);
    await checked(() => chord('Control', 'Shift', 'Z'));
    assert.equal(await editorText(), edited);
    await checked(() => chord('Control', 'z'));
    await checked(() => chord('Control', 'y'));
    assert.equal(await editorText(), edited);
    await soundFollows();
    // The cursor is on the F4 just set: Ctrl+Enter renders and edits nothing.
    await renderWith(() => chord('Control', 'Enter'));
    assert.equal(await editorText(), edited);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'piano-roll');
    // Every key is in the help.
    const keys = await page.$eval('#help-keys', (list) => list.textContent.replace(/\s+/g, ' '));
    for (const words of ['Ctrl+Enter', 'Ctrl+Z', 'Ctrl+Shift+Z', 'Ctrl+Y', 'Arrow keys', 'Escape']) {
      assert.ok(keys.includes(words), words);
    }
  });

  // Compares the mix's picture with the samples of the WAV offered: in each
  // checked pixel column, each channel's lane holds its colour just where
  // the samples say and nowhere else. Gives the columns that differ.
  const mixMismatches = () => page.evaluate(async () => {
    const canvas = document.querySelector('#waveform');
    const wav = new DataView(await (await fetch(document.querySelector('#download').href)).arrayBuffer());
    const frames = (wav.byteLength - 44) / 4;
    const sample = (frame, channel) => wav.getInt16(44 + 4 * frame + 2 * channel, true);
    const [firstFrame, perPixel] = canvas.dataset.view.split(' ').map(Number);
    const lanes = canvas.dataset.lanes.split(' ').map(Number);
    const ratio = devicePixelRatio;
    const { data, width } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const style = getComputedStyle(document.body);
    const rgb = (name) => style.getPropertyValue(name).trim().match(/[0-9a-f]{2}/gi).map((hex) => parseInt(hex, 16));
    const mismatches = [];
    for (const [channel, colour] of [[0, rgb('--mix-left')], [1, rgb('--mix-right')]]) {
      const [middle, half] = lanes.slice(2 * channel, 2 * channel + 2);
      const yOf = (value) => middle - (value / 32768) * half;
      for (let x = 24; x < canvas.clientWidth - 4; x += 5) {
        const begin = Math.floor(firstFrame + x * perPixel);
        const end = Math.min(frames, Math.max(begin + 1, Math.floor(firstFrame + (x + 1) * perPixel)));
        let low = Infinity;
        let high = -Infinity;
        // A line also runs to the samples either side of the column.
        const [from, to] = perPixel > 16 ? [begin, end] : [Math.max(0, begin - 1), Math.min(frames, end + 2)];
        for (let frame = from; frame < to; ++frame) {
          low = Math.min(low, sample(frame, channel));
          high = Math.max(high, sample(frame, channel));
        }
        let top = null;
        let bottom = null;
        for (let y = Math.ceil((middle - half - 1) * ratio); y < (middle + half + 1) * ratio; ++y) {
          const at = (y * width + Math.floor((x + 0.5) * ratio)) * 4;
          if (colour.every((value, c) => Math.abs(data[at + c] - value) < 60)) {
            top ??= y / ratio;
            bottom = y / ratio;
          }
        }
        // A line is thicker up and down the steeper it runs.
        const steep = perPixel > 16 ? 0 : Math.abs(yOf(high) - yOf(low));
        const near = (a, b) => a !== null && Math.abs(a - b) <= 2.5 + 1.5 * Math.hypot(1, steep) / 2;
        if (!near(top, yOf(high)) || !near(bottom, yOf(low))) {
          mismatches.push({ channel, x, drawn: [top, bottom], samples: [yOf(high), yOf(low)] });
        }
      }
    }
    return { perPixel, mismatches: mismatches.slice(0, 5) };
  });

  test('the mix shows each channel: its envelope for the whole song, a line through its samples zoomed in', async () => {
    const song = 'name: Two Channels\nbpm: 120\nlength: 1\ntracks:\n  - name: left\n    instrument: sine\n' +
      '    volume: 0.8\n    pan: -0.7\n    pattern: [A3, C4]\n    loop: true\n  - name: right\n    instrument: sine\n' +
      '    volume: 0.3\n    pan: 0.9\n    pattern: [., E4]\n    loop: true\n';
    await open(linkTo(server.url, song));
    await soundFollows();
    const whole = await mixMismatches();
    assert.ok(whole.perPixel > 16, `${whole.perPixel} frames a pixel`);
    assert.deepEqual(whole.mismatches, []);
    for (let zoom = 1; zoom < 32; zoom *= 2) await page.click('#zoom-in');
    await page.$eval('#mix-scroller', (scroller) => { scroller.scrollLeft = scroller.scrollWidth * 0.3; });
    const zoomed = await mixMismatches();
    assert.ok(zoomed.perPixel <= 16, `${zoomed.perPixel} frames a pixel`);
    assert.deepEqual(zoomed.mismatches, []);
  });

  // The page as a class sees it, on a laptop and on a projector, in six
  // screenshots each: open, a typo fixed, playing, presentation mode, an
  // error, the mix zoomed in.
  for (const [width, height] of [[1280, 800], [1024, 768]]) {
    test(`a lesson at ${width}x${height}, in six screenshots`, async () => {
      const picture = async (name) => {
        mkdirSync(artefacts, { recursive: true });
        await page.screenshot({ path: join(artefacts, `${name}-${width}x${height}.png`) });
      };
      await page.setViewport({ width, height });
      try {
        await open(server.url);
        await checked();
        await picture('open');

        await typeSong('name: Typo\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: sine\n' +
          '    volume: 0.5\n    pattern: [C4, e4, G4, C5]\n');
        await checked(() => page.click('#diagnostics li .fix'));
        await soundFollows();
        // The menu no longer names the example the page opened with.
        assert.equal(await page.$eval('#examples', (menu) => menu.value), '');
        await picture('typo-fixed');

        await page.select('#examples', 'song.yaml');
        await soundFollows();
        await checked();
        await page.$eval('#player', (player) => player.play());
        await page.waitForFunction(() => document.querySelector('#player').currentTime > 1.2);
        await page.$eval('#player', (player) => player.pause());
        await picture('playing');

        await page.click('#presentation');
        // The editor measures its lines at the new size a frame later.
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await picture('presentation');
        const place = (selector) => page.$$eval(selector, (elements) => elements
          .filter((element) => element.offsetParent !== null)
          .map((element) => ({ id: element.id || element.tagName, ...element.getBoundingClientRect().toJSON() })));
        const [editor] = await place('#editor');
        const [roll] = await place('#piano-roll');
        const [mix] = await place('#waveform');
        const [header] = await place('header');
        if (width === 1024) {
          assert.ok(header.height < 60, `a header of one line, not ${header.height} px`);
          assert.ok(roll.left >= editor.right, 'the roll beside the editor');
          assert.ok(roll.top < height && roll.bottom <= height, `the roll from ${roll.top} to ${roll.bottom} px`);
          assert.ok(mix.top >= roll.bottom && mix.bottom <= height, `the mix from ${mix.top} to ${mix.bottom} px`);
          const controls = await place('header :is(button, select, a), #editor, #diagnostics button, #player, #log, ' +
            '#track-legend input, #piano-roll, #zoom-in, #zoom-out, #waveform, #tone-beat, #tones');
          for (const id of ['log', 'tone-beat', 'tones']) assert.ok(controls.some((control) => control.id === id), `${id} shown`);
          for (const control of controls) {
            assert.ok(control.right <= width && control.bottom <= height, `${control.id} in view, its bottom at ${control.bottom} px`);
          }
          assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width);
        }
        await page.click('#presentation');

        const lines = await page.$$('.cm-content .cm-line');
        await lines[2].click();
        await page.keyboard.press('End');
        await page.keyboard.type(': [');
        await soundFollows();
        await page.$eval('#log', (log) => log.scrollIntoView({ block: 'center' }));
        await picture('error');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        await soundFollows();

        for (let zoom = 1; zoom < 64; zoom *= 2) await page.click('#zoom-in');
        await page.$eval('#mix-scroller', (scroller) => {
          scroller.scrollLeft = scroller.scrollWidth * 0.52;
          scroller.scrollIntoView({ block: 'center' });
        });
        await picture('zoomed-mix');
      } finally {
        await page.setViewport({ width: 1280, height: 900 });
      }
    });
  }

  test('presentation mode and the help panel, with the keyboard alone', async () => {
    await open(server.url);
    const fontSize = () => page.evaluate(() => parseFloat(getComputedStyle(document.body).fontSize));
    assert.equal(await fontSize(), 16);
    await page.focus('#presentation');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#presentation', (button) => button.getAttribute('aria-pressed')), 'true');
    assert.ok((await fontSize()) >= 24);
    assert.ok(await page.$eval('.cm-content', (content) => parseFloat(getComputedStyle(content).fontSize) >= 24));
    await shot('presentation');
    // The browser remembers it.
    await open(server.url);
    assert.ok((await fontSize()) >= 24);

    // Tab reaches the help from the top of the page.
    for (let tabs = 0; tabs < 10 && (await page.evaluate(() => document.activeElement.id)) !== 'help-toggle'; ++tabs) {
      await page.keyboard.press('Tab');
    }
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#help', (help) => help.hidden), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'help');
    const help = await page.$eval('#help', (panel) => panel.textContent);
    for (const words of ['A4 = 440 Hz', 'C4', 'sharp', 'flat', 'rest', 'sine', 'square', 'saw', 'triangle', 'pan', 'loop']) {
      assert.ok(help.includes(words), words);
    }
    await shot('help');
    for (const link of await page.$$eval('#help a', (links) => links.map((a) => a.href))) {
      const guide = await page.evaluate(async (href) => {
        const response = await fetch(href);
        return { ok: response.ok, text: await response.text() };
      }, link);
      assert.ok(guide.ok, link);
      assert.match(guide.text, /<h1[^>]*>(Cookbook|The song file)<\/h1>/);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#help', (element) => element.hidden), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'help-toggle');
    await page.click('#presentation');
  });

  test('a short link to 300000 entries on one line is checked in seconds, its entries where they are written', async () => {
    const song = 'name: Long Line\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: square\n' +
      `    volume: 0.5\n    pattern: [${Array(300_000).fill('C4').join(', ')}]\n`;
    const url = linkTo(server.url, song);
    assert.ok(url.length < 5000, `${url.length} characters`);
    await open(url);
    await page.waitForFunction(() => document.body.dataset.checking === 'false', { timeout: 60_000 });
    // A click on the first note makes that entry a rest, and no other.
    await clickCell(0, 'C4');
    await page.waitForFunction((old) => location.hash !== old, {}, new URL(url).hash);
    assert.equal(songOf(await page.evaluate(() => location.hash)), song.replace('[C4, C4', '[., C4'));
  });

  test('a pasted lone surrogate is refused with its place, never read one character short', async () => {
    const song = 'name: Half\nbpm: 120\nlength: 1\ntracks:\n  - name: lead\n    instrument: sine\n' +
      '    pattern: ["LONE", C4]\n';
    await open(server.url);
    await checked(() => page.focus('.cm-content'));
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await checked(() => page.$eval('.cm-content', (content, text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text.replace('LONE', String.fromCharCode(0xd800)));
      content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, song));
    const refusal = 'column 16 holds U+D800, half of a character whose other half was lost (in a paste, say): ' +
      'no song file can hold it, so the song is neither checked nor rendered until it is deleted';
    assert.deepEqual(await diagnosticItems(), [{ line: 'Line 7', text: `error: ${refusal}`, fix: null }]);
    await clickRender();
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent), `The song cannot be rendered: on line 7, ${refusal}.`);
    assert.equal(await logText(), '');
  });

  test('every cookbook song has a link that opens it in the playground, rendered', async () => {
    const songs = readdirSync(join(repository, 'docs/cookbook')).filter((name) => name.endsWith('.yaml')).sort();
    await page.goto(`${server.url}docs/cookbook.html`);
    const links = await page.$$eval('a', (anchors) => anchors
      .filter((anchor) => anchor.textContent === 'open in the playground')
      .map((anchor) => ({ song: anchor.previousElementSibling.getAttribute('href'), hash: new URL(anchor.href).hash })));
    const withoutModeline = (text) => text.replace(/^# yaml-language-server:.*\n/, '');
    assert.deepEqual(links.map(({ song }) => song).sort(), songs.map((name) => `cookbook/${name}`));
    for (const { song, hash } of links) {
      assert.equal(songOf(hash), withoutModeline(readFileSync(join(repository, 'docs', song), 'utf8')), song);
    }
    // A click opens the playground with the song heard.
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
    await page.click('a[href^="../index.html#song="]');
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
    assert.equal(await editorText(), songOf(links[0].hash));
    assert.match(await logText(), /Success! Generated/);
  });

  test('a song too long for the browser is refused with a message, and the page goes on', async () => {
    await open(linkTo(server.url, 'name: Endless\nbpm: 120\nlength: 2000\ntracks:\n  - instrument: sine\n' +
      '    volume: 1\n    pattern: [C4]\n    loop: true\n'));
    await clickRender();
    const notice = await page.$eval('#notice', (element) => (element.hidden ? '' : element.textContent));
    assert.match(notice, /^This song is 66\.7 minutes long \(176,400,000 frames\), more than the browser's memory holds/);
    assert.equal(await logText(), '');

    await page.select('#examples', 'hello.yaml');
    await clickRender();
    assert.match(await logText(), /Success! Generated/);
    assert.equal(await page.$eval('#notice', (element) => element.hidden), true);
  });

  const linkNotice = () => page.$eval('#link-notice', (element) => (element.hidden ? '' : element.textContent));
  const typeAtEnd = async (text) => {
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('End');
    await page.keyboard.up('Control');
    await page.keyboard.type(text);
  };

  test('a song link reads back byte for byte, or as damaged or too large, in the browser', async () => {
    const source = await serveFolder(join(repository, 'web/playground/src'));
    try {
      const hashOf = (bytes) => `#song=${deflateRawSync(bytes).toString('base64url')}`;
      const song = 'name: "Ünïcødé 🎵"\r\nbpm: 1\n';
      const packed = deflateRawSync(Buffer.from(song));
      const limit = 1000;
      const cases = [
        ['a song', hashOf(Buffer.from(song)), { song }],
        ['a byte-order mark kept', hashOf(Buffer.from('\uFEFFname: x\n')), { song: '\uFEFFname: x\n' }],
        ['an empty song', hashOf(Buffer.alloc(0)), { song: '' }],
        ['exactly the size limit', hashOf(Buffer.alloc(limit, 'a')), { song: 'a'.repeat(limit) }],
        ['a byte over it', hashOf(Buffer.alloc(limit + 1, 'a')), { fault: 'too large' }],
        ['nothing after the key', '#song=', { fault: 'damaged' }],
        ['not base64', '#song=a*b', { fault: 'damaged' }],
        ['cut short', `#song=${packed.subarray(0, packed.length - 3).toString('base64url')}`, { fault: 'damaged' }],
        ['junk after the song', `#song=${Buffer.concat([packed, Buffer.from('junk')]).toString('base64url')}`, { fault: 'damaged' }],
        ['not UTF-8', hashOf(Buffer.from([0x6e, 0xff, 0x0a])), { fault: 'damaged' }],
        ['no song link', '#top', null],
      ];
      // The module runs as the page runs it, from a page of its own origin.
      await page.goto(`${source.url}limits.js`);
      const results = await page.evaluate(async (hashes, size) => {
        const { songFromHash } = await import('./song-link.js');
        return Promise.all(hashes.map((hash) => songFromHash(hash, size)));
      }, cases.map(([, hash]) => hash), limit);
      cases.forEach(([name, , expected], i) => assert.deepEqual(results[i], expected, name));
    } finally {
      source.close();
    }
  });

  test('a link the page cannot read stays in the address with a notice until the song changes', async () => {
    const song = 'name: Kept\nbpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    pattern: [C4]\n';
    const packed = deflateRawSync(Buffer.from(song)).toString('base64url');
    // 600 MiB of text in an 815 kB link, far past the largest song vorlo loads.
    const huge = await new Promise((resolve) => {
      const chunks = [];
      const deflate = createDeflateRaw({ level: 9 });
      deflate.on('data', (chunk) => chunks.push(chunk));
      deflate.on('end', () => resolve(Buffer.concat(chunks).toString('base64url')));
      const mebibyte = Buffer.alloc(1 << 20, ' ');
      for (let i = 0; i < 600; ++i) deflate.write(mebibyte);
      deflate.end();
    });
    const cases = [
      { name: 'damaged', hash: `#song=${packed.slice(0, 8)}*%25!${packed.slice(8)}`, notice: /cannot be read/ },
      { name: 'cut short', hash: `#song=${packed.slice(0, packed.length >> 1)}`, notice: /cannot be read/ },
      { name: 'larger than vorlo loads', hash: `#song=${huge}`, notice: /larger than 256 MiB/ },
    ];
    for (const { name, hash, notice } of cases) {
      const url = server.url + hash;
      await open(url);
      // A render writes the song into the address when it holds none.
      await clickRender();
      assert.equal(await page.evaluate(() => location.href), url, name);
      assert.match(await linkNotice(), notice, name);
      assert.match(await linkNotice(), /stays in the address until you change the song/, name);
      assert.match(await editorText(), /^name: Morning Sketch\n/m, name);
    }
    await shot('unreadable-link');

    // A change of the song gives the address that song's link.
    await typeAtEnd('\n# changed');
    await page.waitForFunction(() => location.hash.startsWith('#song=') && location.hash.length < 10000);
    assert.match(songOf(await page.evaluate(() => location.hash)), /^name: Morning Sketch\n[^]*\n# changed$/m);
    assert.equal(await linkNotice(), '');

    // A damaged link put into the address of the open page is kept too,
    // and the editor keeps its song.
    const before = await editorText();
    await page.evaluate((hash) => { location.hash = hash; }, cases[0].hash);
    await page.waitForFunction(() => !document.querySelector('#link-notice').hidden);
    await clickRender();
    assert.equal(await page.evaluate(() => location.hash), cases[0].hash);
    assert.equal(await editorText(), before);
  });

  test('a song whose link is too long for an address keeps working, out of the address, with its file to share', async () => {
    // Random text hardly deflates: a 3.5 MB song makes a link far over 2 MiB.
    const comment = randomBytes(2_600_000).toString('base64').replace(/.{1,76}/g, '# $&\n');
    const song = `name: Big Comment\nbpm: 120\nlength: 1\ntracks:\n  - instrument: saw\n    pattern: [C4, E4]\n${comment}`;
    await open(server.url);
    const exampleHash = await page.evaluate(() => location.hash);
    await typeSong(song);
    await page.waitForFunction(() => !document.querySelector('#link-notice').hidden);
    assert.match(await linkNotice(), /^This song's link would be 3\.\d MiB long, more than the 2 MiB .* too long to share/);
    // The address holds no song rather than the one before.
    assert.equal(await page.evaluate(() => location.href), server.url);
    assert.equal(await page.$eval('#copy-link', (button) => button.disabled), true);
    const file = await page.$eval('#song-file', async (link) => ({ name: link.download, text: await (await fetch(link.href)).text() }));
    assert.deepEqual(file, { name: 'song.yaml', text: song });
    // The view alone: the whole page is too tall to capture.
    mkdirSync(artefacts, { recursive: true });
    await page.screenshot({ path: join(artefacts, 'link-too-long.png') });

    await clickRender();
    assert.match(await logText(), /Success! Generated 'Big Comment'/);
    assert.deepEqual(await offeredWav(), nativeWav(song));
    assert.equal(await page.evaluate(() => location.href), server.url);

    // A song that fits goes back into the address.
    await page.select('#examples', 'song.yaml');
    await page.waitForFunction((hash) => location.hash === hash, {}, exampleHash);
    assert.equal(await linkNotice(), '');
    assert.equal(await page.$eval('#copy-link', (button) => button.disabled), false);
  });

  test('a shared link renders as it opens, and Copy link copies the address that holds it', async () => {
    const song = 'name: Shared\nbpm: 150\nlength: 1\ntracks:\n  - instrument: triangle\n    volume: 0.8\n    pattern: [C4, E4, G4, C5]\n';
    const url = linkTo(server.url, song);
    await open(url);
    assert.match(await logText(), /Success! Generated 'Shared'/);
    // The roll shows the checker's reading of the song.
    await checked();
    assert.ok((await painted('#waveform')) > 1000, 'the waveform is drawn');
    assert.ok((await painted('#piano-roll')) > 100, 'the piano-roll is drawn');
    assert.deepEqual(await offeredWav(), nativeWav(song));
    assert.match(await page.$eval('#link-state', (state) => state.textContent), /address holds this song/);
    await shot('shared-link-opened');

    await browser.defaultBrowserContext().overridePermissions(new URL(server.url).origin, ['clipboard-read', 'clipboard-sanitized-write']);
    await page.bringToFront();
    await page.click('#copy-link');
    await page.waitForFunction(() => document.querySelector('#link-state').textContent !== 'The address holds this song.');
    assert.match(await page.$eval('#link-state', (state) => state.textContent), /^Link copied/);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), url);
  });

  test('the examples show no editor modeline and are otherwise the files as written', async () => {
    await open(server.url);
    const files = readdirSync(join(repository, 'examples')).filter((name) => name.endsWith('.yaml'));
    for (const file of files) {
      await page.select('#examples', file);
      const text = readFileSync(join(repository, 'examples', file), 'utf8');
      assert.equal(await editorText(), text.replace(/^# yaml-language-server:.*\n/, ''), file);
    }
  });
});

if (!whyNot && !existsSync(join(pageDir, 'index.html'))) {
  throw new Error(`${pageDir} holds no built page: run scripts/playground --build-only`);
}
