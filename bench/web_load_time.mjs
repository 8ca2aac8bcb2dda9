// The browser page's load time: from opening the page to its first drawn frame (the page's
// 'first-frame' mark), in headless Chromium through the browser driver, over fresh browser
// runs. Prints each run and the median.
// Usage: node bench/web_load_time.mjs SITE [RUNS]     (make bench-web)
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const site = process.argv[2];
const runs = Number(process.argv[3] ?? 7);
const driver = fileURLToPath(new URL('../driver/browser/page_driver.mjs', import.meta.url));

// One browser, one page, one answer; a page with no drawn frame after 30 s fails the run.
async function loadOnce() {
  const child = spawn(process.execPath, [driver], { stdio: ['pipe', 'pipe', 'inherit'] });
  const replies = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const ask = async command => {
    child.stdin.write(`${command}\n`);
    const { value } = await replies.next();
    if (!value?.startsWith('ok')) {
      throw new Error(`${command}: ${value}`);
    }
    return value.slice(3);
  };
  try {
    await ask(`start ${site}`);
    for (const started = Date.now(); (await ask('shown')) !== 'yes';) {
      if (Date.now() - started > 30000) {
        throw new Error('no drawn frame within 30 s');
      }
      await new Promise(resolve => setTimeout(resolve, 20));
    }
    return Number(await ask('loadtime'));
  } finally {
    await ask('stop').catch(() => {});
  }
}

const times = [];
for (let run = 1; run <= runs; run++) {
  times.push(await loadOnce());
  console.log(`run ${run}: first frame ${times.at(-1)} ms after opening the page`);
}
times.sort((a, b) => a - b);
console.log(`median of ${runs}: ${times[Math.floor(runs / 2)]} ms (fastest ${times[0]}, slowest ${times.at(-1)})`);
