// One month assessed by the WebAssembly module inside a running Node.js, as
// a page or a service uses it: the module is compiled once, then
// capacity_analysis runs RUNS times on the month (after one warm-up run).
// Prints the median CPU time (user and system) and wall time of one run and
// the process's peak RSS:
//   node bench/web-engine.mjs build-web/capacity-module.js MONTH RUNS
//   -> S in-process median_cpu_ms=4.1 median_ms=4.3 maxrss_kb=61234
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { resourceUsage } from 'node:process';

const [modulePath, monthPath, runsText] = process.argv.slice(2);
const createCapacityModule = createRequire(import.meta.url)(modulePath);
const module = await createCapacityModule();
const month = readFileSync(monthPath);
const runs = Number(runsText);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const cpu = [];
const wall = [];
for (let i = 0; i <= runs; ++i) {
  const c0 = process.cpuUsage();
  const t0 = process.hrtime.bigint();
  const run = module.runProgram('capacity_analysis', [], month);
  const t1 = process.hrtime.bigint();
  const c1 = process.cpuUsage(c0);
  if (run.status !== 0) throw new Error(`status ${run.status}: ${run.stderr}`);
  if (i === 0) continue;  // warm-up
  cpu.push((c1.user + c1.system) / 1000);
  wall.push(Number(t1 - t0) / 1e6);
}
console.log(`${basename(monthPath, '.json')} in-process median_cpu_ms=${median(cpu).toFixed(3)} ` +
            `median_ms=${median(wall).toFixed(3)} maxrss_kb=${resourceUsage().maxRSS}`);
