// The song schema as an editor meets it: the YAML language server, spoken to
// over stdio, opens songs where vorlo installs its examples, finds the schema
// through their modelines and reports what the schema says.
// VORLO_BUILD (default build/dev) is the build directory to install from.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repository = join(here, '..', '..');
const build = resolve(repository, process.env.VORLO_BUILD ?? 'build/dev');

// A language server client: requests with their answers, notifications, and
// answers to the server's own requests for settings.
class Client {
  constructor(settings) {
    this.settings = settings;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    this.server = spawn(process.execPath,
      [join(here, 'node_modules/yaml-language-server/bin/yaml-language-server'), '--stdio'],
      { stdio: ['pipe', 'pipe', 'inherit'] });
    this.server.stdout.on('data', (chunk) => this.receive(chunk));
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      const end = this.buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: (\d+)/i.exec(this.buffer.subarray(0, end).toString())[1]);
      if (this.buffer.length < end + 4 + length) return;
      const message = JSON.parse(this.buffer.subarray(end + 4, end + 4 + length).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 4 + length);
      this.dispatch(message);
    }
  }

  dispatch(message) {
    if (message.method && message.id !== undefined) {
      // The server asks for the settings of each section it names.
      const result = message.method === 'workspace/configuration'
        ? message.params.items.map(({ section }) => this.settings[section] ?? null)
        : null;
      this.send({ jsonrpc: '2.0', id: message.id, result });
    } else if (message.id !== undefined) {
      const { resolve, reject } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) reject(new Error(message.error.message)); else resolve(message.result);
    } else {
      for (const listener of this.listeners) listener(message);
    }
  }

  send(message) {
    const body = Buffer.from(JSON.stringify(message), 'utf8');
    this.server.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    this.server.stdin.write(body);
  }

  request(method, params) {
    const id = this.nextId++;
    this.send({ jsonrpc: '2.0', id, method, params });
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  notify(method, params) {
    this.send({ jsonrpc: '2.0', method, params });
  }

  // The diagnostics of `path`, opened with `text`: the first set the server
  // publishes once it has read the schema.
  diagnostics(path, text) {
    const uri = pathToFileURL(path).href;
    const published = new Promise((resolve) => {
      const listener = (message) => {
        if (message.method === 'textDocument/publishDiagnostics' && message.params.uri === uri) {
          this.listeners.splice(this.listeners.indexOf(listener), 1);
          resolve(message.params.diagnostics);
        }
      };
      this.listeners.push(listener);
    });
    this.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'yaml', version: 1, text } });
    return published;
  }

  async stop() {
    await this.request('shutdown', null);
    this.notify('exit', null);
  }
}

let prefix;
let examples;
let client;

before(async () => {
  prefix = mkdtempSync(join(tmpdir(), 'vorlo-editor-'));
  const install = spawnSync('cmake', ['--install', build, '--prefix', prefix], { encoding: 'utf8' });
  assert.equal(install.status, 0, install.stderr);
  examples = join(prefix, 'share/doc/vorlo/examples');
  // The settings VS Code's YAML extension starts with.
  client = new Client({ yaml: { validate: true, hover: true, completion: true, schemas: {} } });
  await client.request('initialize', {
    processId: process.pid,
    rootUri: pathToFileURL(prefix).href,
    capabilities: { textDocument: { hover: { contentFormat: ['plaintext'] } } },
  });
  client.notify('initialized', {});
});

after(async () => {
  await client?.stop();
  if (prefix) rmSync(prefix, { recursive: true, force: true });
});

test('an installed example loads its schema and meets it', async () => {
  const path = join(examples, 'song.yaml');
  const text = readFileSync(path, 'utf8');
  assert.equal(text.split('\n')[0], `# yaml-language-server: $schema=${join(prefix, 'share/vorlo/song.schema.json')}`);
  assert.deepEqual(await client.diagnostics(path, text), []);
});

test('a copy of an installed example saved elsewhere keeps its schema', async () => {
  const elsewhere = mkdtempSync(join(tmpdir(), 'vorlo-copy-'));
  try {
    const text = readFileSync(join(examples, 'song.yaml'), 'utf8').replace(/^bpm: \d+$/m, 'bpm: "100"');
    const path = join(elsewhere, 'my-song.yaml');
    writeFileSync(path, text);
    const found = await client.diagnostics(path, text);
    assert.ok(found.some(({ message }) => message.startsWith('bpm is a whole number')), JSON.stringify(found));
  } finally {
    rmSync(elsewhere, { recursive: true, force: true });
  }
});

test('a bad note and a misspelt key beside an installed example get readable messages', async () => {
  const original = readFileSync(join(examples, 'song.yaml'), 'utf8');
  const lines = original.split('\n');
  const patternLine = lines.findIndex((line) => /pattern: \[C4/.test(line));
  assert.ok(patternLine > 0, 'song.yaml has a pattern that begins with C4');
  lines[patternLine] = lines[patternLine].replace('[C4', '[H4');
  const instrumentLine = lines.findIndex((line) => /^ {4}instrument: /.test(line));
  lines[instrumentLine] = lines[instrumentLine].replace('instrument', 'instrumnet');
  const path = join(examples, 'typos.yaml');
  writeFileSync(path, lines.join('\n'));

  const found = (await client.diagnostics(path, lines.join('\n')))
    .map(({ range, message }) => ({ line: range.start.line, message }));
  const note = found.find(({ line }) => line === patternLine);
  assert.ok(note, JSON.stringify(found));
  assert.match(note.message, /^Not a note or a rest: a note is a letter C to B/);
  assert.doesNotMatch(note.message, /\^\(/, 'the message is not the regular expression');
  assert.ok(found.some(({ line, message }) => line === instrumentLine && /instrumnet/.test(message)),
    JSON.stringify(found));
});

test('wrong values and other programs\' words for keys get the checker\'s plain words', async () => {
  const text = readFileSync(join(examples, 'song.yaml'), 'utf8')
    .replace(/^bpm: \d+$/m, 'tempo: 100').replace(/^( {4})volume: [\d.]+$/m, '$1volume: loud');
  const lines = text.split('\n');
  const path = join(examples, 'words.yaml');
  writeFileSync(path, text);
  const found = (await client.diagnostics(path, text)).map(({ range, message }) => [range.start.line, message]);
  assert.deepEqual(found.sort(), [
    [lines.findIndex((l) => l.startsWith('tempo:')), 'vorlo reads bpm, not tempo: `bpm: 120`'],
    [lines.findIndex((l) => l === '    volume: loud'), 'volume is a number, 0 for silence: `volume: 0.5`'],
  ].sort());
});

test('hovering over an instrument shows what it sounds like', async () => {
  const path = join(examples, 'waveforms.yaml');
  const text = readFileSync(path, 'utf8');
  await client.diagnostics(path, text);
  const lines = text.split('\n');
  const line = lines.findIndex((l) => /instrument: square/.test(l));
  const character = lines[line].indexOf('square') + 1;
  const hover = await client.request('textDocument/hover', {
    textDocument: { uri: pathToFileURL(path).href },
    position: { line, character },
  });
  const shown = JSON.stringify(hover?.contents ?? '');
  assert.match(shown, /Hollow and buzzy/);
});
