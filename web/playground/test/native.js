// The native vorlo as the measure of the WebAssembly builds: its WAV file
// and log for a song. VORLO names the program (default build/dev/vorlo).
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repository = resolve(fileURLToPath(new URL('../../..', import.meta.url)));
export const nativeVorlo = resolve(repository, process.env.VORLO ?? 'build/dev/vorlo');

export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The dates and the elapsed time vary from run to run; the rest must not.
export const steadyLog = (log) =>
  log.replace(/^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2} /gm, 'DATE ').replace(/ in \d+\.\d{3}s$/m, ' in Ns');

// Runs `command args...` with `-input SONG -output .` in a fresh directory;
// gives its status, log and the WAV file it wrote (name and SHA-256), if any.
export function runVorlo(command, args, songPath) {
  const dir = mkdtempSync(join(tmpdir(), 'vorlo-run-'));
  try {
    const run = spawnSync(command, [...args, '-input', songPath, '-output', '.'], { cwd: dir });
    if (run.error) throw run.error;
    const written = readdirSync(dir).filter((name) => name.endsWith('.wav'));
    const wav = written.length === 1 ? { name: written[0], sha: sha256(readFileSync(join(dir, written[0]))) } : null;
    return { status: run.status, log: run.stderr.toString(), wav };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The native program's WAV for the song text `song`.
export function nativeWav(song) {
  const dir = mkdtempSync(join(tmpdir(), 'vorlo-song-'));
  try {
    writeFileSync(join(dir, 'song.yaml'), song);
    return runVorlo(nativeVorlo, [], join(dir, 'song.yaml')).wav;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function hasNativeVorlo() {
  try {
    execFileSync(nativeVorlo, ['-help'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
