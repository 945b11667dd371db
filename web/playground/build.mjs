// Bundles the playground page into one folder that any static file server
// can serve: node build.mjs OUT_DIR WASM_DIR EXAMPLES_DIR
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [outDir, wasmDir, examplesDir] = process.argv.slice(2);
if (!examplesDir) {
  console.error('usage: node build.mjs OUT_DIR WASM_DIR EXAMPLES_DIR');
  process.exit(2);
}
const here = fileURLToPath(new URL('.', import.meta.url));
mkdirSync(outDir, { recursive: true });

await build({
  entryPoints: [join(here, 'src/main.js'), join(here, 'src/render-worker.js')],
  outdir: outDir,
  bundle: true,
  format: 'esm',
  minify: true,
  sourcemap: true,
  target: 'es2022',
  // The emscripten module stays a file of its own, loaded beside its .wasm.
  external: ['./vorlo-web.js'],
  logLevel: 'warning',
});

for (const file of ['index.html', 'style.css']) copyFileSync(join(here, file), join(outDir, file));
for (const file of ['vorlo-web.js', 'vorlo-web.wasm']) copyFileSync(join(wasmDir, file), join(outDir, file));

const examples = readdirSync(examplesDir)
  .filter((name) => name.endsWith('.yaml'))
  .sort()
  .map((name) => ({ file: name, text: readFileSync(join(examplesDir, name), 'utf8') }));
writeFileSync(join(outDir, 'examples.json'), JSON.stringify(examples));
