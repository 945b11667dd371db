// Runs the checker a moment after typing stops, on the newest text only
// (see latest-only.js), so a slow check never holds up a newer one.
import { latestOnly } from './latest-only.js';

export function createChecker(onAnswer, {
  delay = 150,
  worker = new Worker(new URL('check-worker.js', import.meta.url), { type: 'module' }),
} = {}) {
  const checks = latestOnly(worker, { onAnswer });
  let timer = 0;
  return {
    check(song, now = false) {
      clearTimeout(timer);
      timer = setTimeout(() => checks.request({ song }), now ? 0 : delay);
    },
  };
}
