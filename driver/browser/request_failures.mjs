// Which of the requests a browser reported as failed did not arrive whole.
//
// Emscripten's file packager loads the page's .data file with XMLHttpRequest in older releases
// (Debian 12's 3.1.6) and with fetch(), reading the body's stream to its end, in newer ones
// (Debian 13's 3.1.69). Chromium at times tells DevTools such a fetch was cancelled
// (net::ERR_ABORTED) although every byte of the body has arrived and been read (one load in 10
// to 30 here, with a stream reader; never with arrayBuffer(), nor with XMLHttpRequest). The
// browser's Resource Timing entry for that address still gives the whole body. So a failure is
// let through only when it is that one: an abort, after a 200 answer whose Content-Length the
// timing entry's body size matches. Any other error, a cut-off body, an abort before the answer
// (the page's own, or a navigation's), or an address the page has no timing entry for stays a
// failure.

// failure: { url, errorText, status (null without an answer), length (Content-Length, or null) }
// entries: the page's Resource Timing entries for that url, as { encodedBodySize }.
export function cameWhole(failure, entries) {
  return failure.errorText === 'net::ERR_ABORTED' && failure.status === 200 &&
    Number.isInteger(failure.length) && entries.some(entry => entry.encodedBodySize === failure.length);
}

// What puppeteer's failed request says, in cameWhole's terms.
export function failureOf(request) {
  const response = request.response();
  const length = response?.headers()['content-length'];
  return {
    url: request.url(),
    errorText: request.failure()?.errorText ?? '',
    status: response ? response.status() : null,
    length: length !== undefined && /^\d+$/.test(length) ? Number(length) : null,
  };
}

// The lines for the failures that did not arrive whole: the page is asked for its timing
// entries; a page that cannot be asked keeps every failure.
export async function failedRequestLines(page, failures) {
  const lines = [];
  for (const failure of failures) {
    const entries = await page.evaluate(url => performance.getEntriesByName(url, 'resource')
      .map(entry => ({ encodedBodySize: entry.encodedBodySize })), failure.url).catch(() => []);
    if (!cameWhole(failure, entries)) {
      lines.push(`request failed: ${failure.url} (${failure.errorText || 'no reason given'})`);
    }
  }
  return lines;
}
