// The renderer's facts as the page gets them, from the WebAssembly build
// (VORLO_WASM_BUILD, default build/wasm) run under Node.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { loadFacts } from '../src/facts.js';
import { repository } from './native.js';

const build = join(repository, process.env.VORLO_WASM_BUILD ?? 'build/wasm');
const { default: createVorlo } = await import(join(build, 'vorlo-web.js'));
export const facts = await loadFacts(createVorlo, { wasmBinary: readFileSync(join(build, 'vorlo-web.wasm')) });
