// What if, inside a running Node.js with the WebAssembly module compiled once,
// as capacity.html runs it: for one month, the median wall time of
// capacity_view's page (the page a pick shows), of its page with one change
// (-what-if add:101:1, what each change on the page costs before the frame
// paints it) and of -close-gaps, in alternating rounds:
//   node bench/what-if.mjs build-web/capacity-module.js MONTH RUNS
//   -> S page_ms=12.1 what_if_ms=25.3 close_gaps_ms=80.2 maxrss_kb=61234
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { resourceUsage } from 'node:process';

const [modulePath, monthPath, runsText] = process.argv.slice(2);
const createCapacityModule = createRequire(import.meta.url)(modulePath);
const module = await createCapacityModule();
const month = readFileSync(monthPath);
const runs = Number(runsText);

const kinds = {
  page: [],
  what_if: ['-what-if', 'add:101:1', '-changed-month', '/bench-changed.json'],
  close_gaps: ['-close-gaps'],
};
const times = Object.fromEntries(Object.keys(kinds).map((k) => [k, []]));
for (let i = 0; i <= runs; ++i) {
  for (const [kind, args] of Object.entries(kinds)) {
    const t0 = process.hrtime.bigint();
    const run = module.runProgram('capacity_view', args, month);
    const t1 = process.hrtime.bigint();
    if (run.status !== 0) throw new Error(`${kind}: status ${run.status}: ${run.stderr}`);
    if (i > 0) times[kind].push(Number(t1 - t0) / 1e6);  // the first round warms up
  }
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
console.log(`${basename(monthPath, '.json')} ` +
            Object.keys(kinds).map((k) => `${k}_ms=${median(times[k]).toFixed(1)}`).join(' ') +
            ` maxrss_kb=${resourceUsage().maxRSS}`);
