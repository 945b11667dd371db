// Bundles the playground page into one folder that any static file server
// can serve: node build.mjs OUT_DIR WASM_DIR EXAMPLES_DIR DOCS_DIR
import { build } from 'esbuild';
import { marked } from 'marked';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const [outDir, wasmDir, examplesDir, docsDir] = process.argv.slice(2);
if (!docsDir) {
  console.error('usage: node build.mjs OUT_DIR WASM_DIR EXAMPLES_DIR DOCS_DIR');
  process.exit(2);
}
const here = fileURLToPath(new URL('.', import.meta.url));
mkdirSync(outDir, { recursive: true });

await build({
  entryPoints: [join(here, 'src/main.js'), join(here, 'src/render-worker.js'), join(here, 'src/check-worker.js')],
  outdir: outDir,
  bundle: true,
  format: 'esm',
  minify: true,
  sourcemap: true,
  target: 'es2022',
  // vorlo's JavaScript package stays the files of its own, served beside the page.
  external: ['./vorlo.js'],
  logLevel: 'warning',
});

for (const file of ['index.html', 'style.css']) copyFileSync(join(here, file), join(outDir, file));
for (const file of ['vorlo.js', 'vorlo-wasm.js']) copyFileSync(join(wasmDir, 'js-package', file), join(outDir, file));

// The page's editor needs no modeline for other editors: the leading
// "# yaml-language-server: ..." comment lines go.
const withoutModeline = (text) => text.replace(/^(?:#[ \t]*yaml-language-server:.*\r?\n)+/, '');
const examples = readdirSync(examplesDir)
  .filter((name) => name.endsWith('.yaml'))
  .sort()
  .map((name) => ({ file: name, text: withoutModeline(readFileSync(join(examplesDir, name), 'utf8')) }));
writeFileSync(join(outDir, 'examples.json'), JSON.stringify(examples));
// Also as files, where the guides link to them.
mkdirSync(join(outDir, 'examples'), { recursive: true });
for (const { file, text } of examples) writeFileSync(join(outDir, 'examples', file), text);

// The help panel links to the cookbook and the song format: the guides as
// pages of their own, with their pictures and songs beside them.
const guides = ['cookbook', 'song-format', 'checking-songs'];
const docsOut = join(outDir, 'docs');
for (const sub of ['pictures', 'cookbook']) {
  mkdirSync(join(docsOut, sub), { recursive: true });
  for (const name of readdirSync(join(docsDir, sub)).filter((file) => /\.(png|yaml)$/.test(file))) {
    copyFileSync(join(docsDir, sub, name), join(docsOut, sub, name));
  }
}
const guideLink = new RegExp(`\\]\\((${guides.join('|')})\\.md(#[^)]*)?\\)`, 'g');
// Each link to a song beside the guides is followed by one that opens it in
// the playground, rendered: the page's song link, the song's text deflated
// in URL-safe base64, as the page writes it into its address.
const songLink = /\[[^\]]*\]\((cookbook\/[\w-]+\.yaml)\)/g;
const playgroundLink = (path) => {
  const text = withoutModeline(readFileSync(join(docsDir, path), 'utf8'));
  return `../index.html#song=${deflateRawSync(Buffer.from(text)).toString('base64url')}`;
};
for (const guide of guides) {
  const markdown = readFileSync(join(docsDir, `${guide}.md`), 'utf8')
    .replace(guideLink, ']($1.html$2)')
    .replace(songLink, (link, path) => `${link} ([open in the playground](${playgroundLink(path)}))`);
  const title = markdown.match(/^# (.*)$/m)?.[1] ?? guide;
  writeFileSync(join(docsOut, `${guide}.html`), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${title} · vorlo</title><link rel="icon" href="data:,">
<style>body{font:17px/1.5 system-ui,sans-serif;max-width:52rem;margin:1rem auto;padding:0 1rem;color:#1d2330}
pre,code{font-family:ui-monospace,monospace}pre{background:#f1f3f7;padding:.6rem;overflow:auto}
img{max-width:100%}table{border-collapse:collapse}td,th{border:1px solid #c9d1de;padding:.2rem .4rem}</style>
</head><body><p><a href="../index.html">Back to the playground</a></p>
${marked.parse(markdown)}</body></html>
`);
}
