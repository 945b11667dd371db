// The page's workers are asked for the newest request only: one in flight,
// one waiting, and no answer passed on while a newer request waits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { latestOnly } from '../src/latest-only.js';

function fakeWorker() {
  return {
    posted: [],
    postMessage(message) { this.posted.push(message); },
    answer(data) { this.onmessage({ data }); },
    fail(message) { this.onerror({ message }); },
  };
}

test('requests made while one is in flight wait, the newest in place of the older', () => {
  const worker = fakeWorker();
  const answers = [];
  const queue = latestOnly(worker, { onAnswer: (data) => answers.push(data) });
  queue.request('a');
  queue.request('b');
  queue.request('c');
  assert.deepEqual(worker.posted, ['a']);
  // a's answer is dropped: c waits behind it, and goes out now.
  worker.answer('for a');
  assert.deepEqual(answers, []);
  assert.deepEqual(worker.posted, ['a', 'c']);
  worker.answer('for c');
  assert.deepEqual(answers, ['for c']);
  // Idle again: the next request goes out at once.
  queue.request('d');
  assert.deepEqual(worker.posted, ['a', 'c', 'd']);
});

test('a failure frees the worker for the request that waits, and is reported only when none does', () => {
  const worker = fakeWorker();
  const failures = [];
  const queue = latestOnly(worker, { onAnswer: () => {}, onFailure: ({ message }) => failures.push(message) });
  queue.request('a');
  queue.request('b');
  worker.fail('a failed');
  assert.deepEqual(failures, []);
  assert.deepEqual(worker.posted, ['a', 'b']);
  worker.fail('b failed');
  assert.deepEqual(failures, ['b failed']);
});
