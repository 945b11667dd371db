// Hands requests to a worker one at a time, and only the newest: while one
// is in flight, a newer request waits in place of any older one that was
// waiting, and an answer is passed on only when nothing newer waits behind
// it. However fast requests come and however slow the worker, it is at
// most one answer behind the newest request.
export function latestOnly(worker, { onAnswer, onFailure = () => {} }) {
  let inFlight = false;
  let waiting = null;
  const send = () => {
    if (inFlight || waiting === null) return;
    inFlight = true;
    worker.postMessage(waiting);
    waiting = null;
  };
  const settle = (handOn) => {
    inFlight = false;
    if (waiting === null) handOn();
    send();
  };
  worker.onmessage = ({ data }) => settle(() => onAnswer(data));
  worker.onerror = (event) => settle(() => onFailure(event));
  return {
    request(message) {
      waiting = message;
      send();
    },
  };
}
