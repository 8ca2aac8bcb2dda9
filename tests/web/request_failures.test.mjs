// Which failed requests the page driver reports (driver/browser/request_failures.mjs), with
// node's own test runner: only an abort of a load whose whole body the page's timing entry
// shows is let through; a cut-off body, another error, an abort before the answer or a page
// that cannot be asked stays a failure.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cameWhole, failedRequestLines } from '../../driver/browser/request_failures.mjs';

const url = 'http://127.0.0.1:1/simple-demo.data';
const whole = { url, errorText: 'net::ERR_ABORTED', status: 200, length: 196623 };

test('a failure is let through only when the timing entry shows the whole body', () => {
  const cases = [
    ['aborted, the whole body timed', whole, [{ encodedBodySize: 196623 }], true],
    ['aborted, a later load of it whole', whole, [{ encodedBodySize: 0 }, { encodedBodySize: 196623 }], true],
    ['aborted, the body cut off', whole, [{ encodedBodySize: 65536 }], false],
    ['aborted, no timing entry', whole, [], false],
    ['aborted before any answer', { ...whole, status: null, length: null }, [{ encodedBodySize: 0 }], false],
    ['aborted, no Content-Length', { ...whole, length: null }, [{ encodedBodySize: 196623 }], false],
    ['aborted after a 404', { ...whole, status: 404 }, [{ encodedBodySize: 196623 }], false],
    ['a length mismatch', { ...whole, errorText: 'net::ERR_CONTENT_LENGTH_MISMATCH' },
      [{ encodedBodySize: 196623 }], false],
    ['the connection reset', { ...whole, errorText: 'net::ERR_CONNECTION_RESET' },
      [{ encodedBodySize: 196623 }], false],
    ['no reason given', { ...whole, errorText: '' }, [{ encodedBodySize: 196623 }], false],
  ];
  for (const [name, failure, entries, expected] of cases) {
    assert.equal(cameWhole(failure, entries), expected, name);
  }
});

test('the lines name each failure that did not arrive whole, and all of them when the page cannot be asked', async () => {
  const cut = { ...whole, url: 'http://127.0.0.1:1/simple-demo.wasm' };
  const timed = { [whole.url]: [{ encodedBodySize: 196623 }], [cut.url]: [{ encodedBodySize: 10 }] };
  const page = { evaluate: async (code, asked) => timed[asked] };
  assert.deepEqual(await failedRequestLines(page, [whole, cut]),
    [`request failed: ${cut.url} (net::ERR_ABORTED)`]);
  const gone = { evaluate: async () => { throw new Error('the page has closed'); } };
  assert.deepEqual(await failedRequestLines(gone, [whole]), [`request failed: ${whole.url} (net::ERR_ABORTED)`]);
  assert.deepEqual(await failedRequestLines(page, []), []);
});
