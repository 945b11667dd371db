// Times the built playground page in headless chromium on one song:
// node bench/render-in-chromium.mjs SONG [RUNS]. Prints, per run, the time
// from a keystroke in the editor to the checker's marks (with the pause the
// page waits for typing to stop, and the check alone) and to the new sound
// the player can play (for a song the page renders at each change), and
// from a click on Render to sound the player can play (vorlo's run in the
// JavaScript package: loading, rendering, writing the WAV into memory,
// handing it to the page and the player's decoding), beside the elapsed
// time vorlo reports.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
import { chromiumPath, launchChromium, serveFolder } from '../test/harness.js';
import { repository } from '../test/native.js';

const [songPath, runsText = '3'] = process.argv.slice(2);
if (!songPath) {
  console.error('usage: node bench/render-in-chromium.mjs SONG [RUNS]');
  process.exit(2);
}
const song = readFileSync(songPath);
const server = await serveFolder(join(repository, process.env.PLAYGROUND ?? 'build/playground'));
const browser = await launchChromium(chromiumPath());
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}#song=${deflateRawSync(song).toString('base64url')}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready' && document.body.dataset.checking === 'false',
    { timeout: 600_000 });
  console.log(`chromium ${await browser.version()}, ${songPath}`);
  for (let run = 1; run <= Number(runsText); ++run) {
    // A space typed at the end of the first line, and taken away again.
    await page.click('.cm-content .cm-line');
    await page.keyboard.press('End');
    const before = await page.evaluate(() => document.body.dataset.checked);
    const typed = await page.evaluate(() => {
      window.benchSounded = new Promise((resolve) => {
        document.querySelector('#player').addEventListener('canplay', () => resolve(performance.now()), { once: true });
      });
      return performance.now();
    });
    await page.keyboard.type(run % 2 ? ' ' : '#');
    await page.waitForFunction((old) => document.body.dataset.checked !== old, { timeout: 600_000, polling: 'raf' }, before);
    const marked = await page.evaluate((start) => ({
      total: performance.now() - start,
      check: Number(document.querySelector('#checker').dataset.milliseconds),
    }), typed);
    // A song past the page's limit for rendering at each change waits for Render.
    await page.waitForFunction(() => document.body.dataset.state !== 'rendering', { timeout: 600_000 });
    const live = await page.evaluate(() => document.body.dataset.sound === 'current');
    const sounded = live ? `${((await page.evaluate(() => window.benchSounded)) - typed).toFixed(0)} ms` : 'not rendered';
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => document.body.dataset.state !== 'rendering' && document.body.dataset.checking === 'false',
      { timeout: 600_000 });
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.waitForFunction(() => document.body.dataset.state !== 'rendering', { timeout: 600_000 });

    await page.evaluate(() => {
      document.body.dataset.state = 'waiting';
      const player = document.querySelector('#player');
      window.benchPlayable = new Promise((resolve) => {
        player.addEventListener('canplay', () => resolve(performance.now()), { once: true });
      });
      window.benchClicked = performance.now();
    });
    await page.click('#render');
    await page.waitForFunction(() => document.body.dataset.state === 'done', { timeout: 600_000 });
    const playable = await page.evaluate(async () => (await window.benchPlayable) - window.benchClicked);
    const status = await page.$eval('#status', (element) => element.textContent);
    const reported = (await page.$eval('#log', (log) => log.textContent)).match(/ in (\d+\.\d{3})s\n/);
    console.log(`run ${run}: keystroke to marks ${marked.total.toFixed(0)} ms (check ${marked.check.toFixed(0)} ms), ` +
      `to new sound ${sounded}, ` +
      `Render to playable ${(playable / 1000).toFixed(2)} s (page ${status.replace(/^Rendered in /, '')}, ` +
      `vorlo reports ${reported ? reported[1] + ' s' : 'no success'})`);
  }
} finally {
  await browser.close();
  server.close();
}
