// Runs the checker a moment after typing stops; only the answer for the
// latest text is handed on, so a slow check never overwrites a newer one.
export function createChecker(onAnswer, delay = 150) {
  const worker = new Worker(new URL('check-worker.js', import.meta.url), { type: 'module' });
  let latest = 0;
  let timer = 0;
  worker.onmessage = ({ data }) => {
    if (data.id === latest) onAnswer(data);
  };
  return {
    check(song, now = false) {
      clearTimeout(timer);
      const id = ++latest;
      timer = setTimeout(() => worker.postMessage({ id, song }), now ? 0 : delay);
    },
  };
}
