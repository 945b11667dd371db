// Times renders of one song on the built playground page in headless
// chromium: node bench/render-in-chromium.mjs SONG [RUNS]. Prints, per run,
// the page's whole render (starting the WebAssembly program, loading,
// rendering, writing the WAV into memory and handing it to the page) and
// the elapsed time vorlo reports in its log.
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
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  console.log(`chromium ${await browser.version()}, ${songPath}`);
  for (let run = 1; run <= Number(runsText); ++run) {
    await page.evaluate(() => { document.body.dataset.state = 'waiting'; });
    await page.click('#render');
    await page.waitForFunction(() => document.body.dataset.state === 'done', { timeout: 600_000 });
    const status = await page.$eval('#status', (element) => element.textContent);
    const reported = (await page.$eval('#log', (log) => log.textContent)).match(/ in (\d+\.\d{3})s\n/);
    console.log(`run ${run}: page ${status.replace(/^Rendered in /, '')}, vorlo reports ${reported ? reported[1] + ' s' : 'no success'}`);
  }
} finally {
  await browser.close();
  server.close();
}
