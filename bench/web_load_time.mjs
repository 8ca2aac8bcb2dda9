// The browser page in one browser engine, through the browser driver: its load time, from
// opening the page to its first drawn frame (the page's 'first-frame' mark), and the frames it
// draws per second while the teapot slides, over fresh browser runs. Prints each run and the
// medians. Firefox and WebKit need DISPLAY (see driver/browser/page_driver.mjs).
// Usage: node bench/web_load_time.mjs SITE [RUNS] [ENGINE]   (make bench-web runs every engine)
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const site = process.argv[2];
const runs = Number(process.argv[3] ?? 7);
const engine = process.argv[4] ?? 'chromium';
const driver = fileURLToPath(new URL('../driver/browser/page_driver.mjs', import.meta.url));
const slideMs = 3000;

// One browser, one page: its load time, then its frame rate over `slideMs` of sliding. A page
// with no drawn frame after 30 s fails the run.
async function runOnce() {
  const child = spawn(process.execPath, ['--no-warnings', driver, engine],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const replies = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const ask = async command => {
    child.stdin.write(`${command}\n`);
    const { value } = await replies.next();
    if (!value?.startsWith('ok')) {
      throw new Error(`${engine}, ${command}: ${value}`);
    }
    return value.slice(3);
  };
  try {
    await ask(`start ${site}`);
    for (const started = Date.now(); (await ask('shown')) !== 'yes';) {
      if (Date.now() - started > 30000) {
        throw new Error(`${engine}: no drawn frame within 30 s`);
      }
      await new Promise(resolve => setTimeout(resolve, 20));
    }
    const load = Number(await ask('loadtime'));
    await ask('key p');
    const rate = Number(await ask(`framerate ${slideMs}`));
    return { load, rate };
  } finally {
    await ask('stop').catch(() => {});
  }
}

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const loads = [], rates = [];
for (let run = 1; run <= runs; run++) {
  const { load, rate } = await runOnce();
  loads.push(load);
  rates.push(rate);
  console.log(`${engine} run ${run}: first frame ${load} ms after opening the page, ` +
    `${rate} frames/s while sliding`);
}
console.log(`${engine}, median of ${runs}: first frame ${median(loads)} ms (fastest ` +
  `${Math.min(...loads)}, slowest ${Math.max(...loads)}), ${median(rates)} frames/s while sliding`);
