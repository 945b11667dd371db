// The renderer's facts as the page gets them, from vorlo's JavaScript
// package in the WebAssembly build (VORLO_WASM_BUILD, default build/wasm) under Node.
import { join } from 'node:path';
import { loadFacts } from '../src/facts.js';
import { repository } from './native.js';

const build = join(repository, process.env.VORLO_WASM_BUILD ?? 'build/wasm');
export const facts = loadFacts(await import(join(build, 'js-package', 'vorlo.js')));
