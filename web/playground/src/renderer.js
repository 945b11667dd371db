// Renders songs with vorlo in a worker (render-worker.js), the newest text
// winning: one render in flight, the newest waiting (see latest-only.js),
// so a render never shows over one of a newer text.
import { latestOnly } from './latest-only.js';

// `onResult(result)` gets the worker's answer, with the song it rendered;
// `onFailure(message)` a worker that stopped.
export function createRenderer({
  onResult,
  onFailure,
  worker = new Worker(new URL('render-worker.js', import.meta.url), { type: 'module' }),
}) {
  const renders = latestOnly(worker, {
    onAnswer: onResult,
    onFailure: (event) => onFailure(event.message || 'the worker failed'),
  });
  return { render: (song) => renders.request({ song }) };
}
