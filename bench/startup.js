'use strict'
// Start-up of the worker under wine (the win32 product under 32-bit wine,
// the win64 twin under wine64), against two floors:
// - the smallest program of its kind (bench/minimal_program.cpp: a
//   GUI-subsystem wWinMain that returns 0, same static runtime);
// - the smallest program that makes the system calls the worker's start-up
//   must make (bench/minimal_program_system_calls.cpp: the log folder lookup
//   and creation, DPI awareness, the crash handler's system DLLs), so that
//   what the worker takes beyond it is its own start-up.
// Each run is one start of the program until it has ended, as the client's
// browser process would start a GPU sub-process; the CEF integration
// stand-in's switch makes the worker end with exit code 0 at once, after its
// whole start-up and shut-down.
//
// All run with the same environment as scripts/wine-run, in a prefix of
// their own whose wineserver is kept running (a warm prefix: its start is
// paid once, not per run), interleaved; figures are medians. The worker's
// log folder in the prefix is emptied first, so that runs of this
// benchmark do not slow the next by the files they leave.
//
//   node bench/startup.js [--arch win32|win64] [--bin FOLDER] [--runs N]
// FOLDER holds KeloMeeting.worker.exe and both minimal programs of that
// architecture (default build/<arch>/bin, arch win64 by default); the prefix
// is $KELO_WINEPREFIX if set, else wineprefix-bench beside FOLDER. Prints one
// line per floor: its name, its median, the worker's median and their
// ratio. Where this machine cannot run the architecture's wine, prints one
// line "not measured: <why>" instead.

const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const path = require('node:path')

const { median } = require('./lib/median')

const WINESERVER = '/usr/lib/wine/wineserver'
const WARM_UP_RUNS = 3
const RUN_TIMEOUT_MS = 60000

function option (name, fallback) {
  const index = process.argv.indexOf(name)
  return index >= 0 ? process.argv[index + 1] : fallback
}

const LOADERS = { win32: '/usr/lib/wine/wine', win64: '/usr/lib/wine/wine64' }
const repo = path.resolve(__dirname, '..')
const arch = option('--arch', 'win64')
const loader = LOADERS[arch]
const bin = path.resolve(option('--bin', path.join(repo, 'build', arch, 'bin')))
const runs = Number(option('--runs', '21'))
const prefix = process.env.KELO_WINEPREFIX || path.join(path.dirname(bin), 'wineprefix-bench')

const PROGRAMS = {
  minimal: { file: path.join(bin, 'minimal_program.exe'), args: [] },
  systemCalls: { file: path.join(bin, 'minimal_program_system_calls.exe'), args: [] },
  worker: {
    file: path.join(bin, 'KeloMeeting.worker.exe'),
    args: ['--type=gpu-process', '--kelo-standin-exit-code=0']
  }
}

// The floors' names in the output, which bench/lib/tables.js reads.
const FLOORS = { minimal: 'minimal program', systemCalls: 'minimal program, system calls' }
const FLOOR_WIDTH = 29

// What scripts/wine-run sets, for this prefix.
const wineEnv = { ...process.env, WINEPREFIX: prefix, WINEARCH: arch, WINEDEBUG: '-all' }
wineEnv.WINEDLLOVERRIDES = 'mscoree,mshtml,winemenubuilder.exe=' +
  (process.env.WINEDLLOVERRIDES ? ';' + process.env.WINEDLLOVERRIDES : '')
delete wineEnv.DISPLAY
delete wineEnv.WAYLAND_DISPLAY

function fail (message) {
  console.error(`startup: ${message}`)
  process.exit(1)
}

const wineRun = path.join(repo, 'scripts', 'wine-run')

// Null where the architecture's wine runs here, else why it does not.
function whyNotRunnable () {
  const probe = spawnSync(wineRun, ['--probe', arch], { encoding: 'utf8' })
  return probe.status === 0 ? null : probe.stdout.trim()
}

// The prefix is made by scripts/wine-run on its first use.
function makePrefix () {
  const made = spawnSync(wineRun, [PROGRAMS.minimal.file], {
    env: { ...process.env, KELO_WINEPREFIX: prefix },
    stdio: 'ignore'
  })
  if (made.status !== 0) fail(`could not run minimal_program.exe in ${prefix}`)
}

function emptyWorkerLogFolder () {
  const users = path.join(prefix, 'drive_c', 'users')
  for (const user of fs.existsSync(users) ? fs.readdirSync(users) : []) {
    const folder = path.join(users, user, 'AppData', 'Local', 'Velmora', 'Velmora Meeting', 'Log')
    fs.rmSync(folder, { recursive: true, force: true })
  }
}

function millisecondsToRun (program) {
  const start = process.hrtime.bigint()
  const run = spawnSync(loader, [program.file, ...program.args], {
    env: wineEnv,
    stdio: 'ignore',
    timeout: RUN_TIMEOUT_MS
  })
  const ms = Number(process.hrtime.bigint() - start) / 1e6
  if (run.status !== 0) fail(`${path.basename(program.file)} ended with ${run.status ?? run.signal}`)
  return ms
}

if (!loader) fail(`unknown architecture ${arch}`)
const whyNot = whyNotRunnable()
if (whyNot) {
  console.log(`not measured: ${whyNot}`)
  process.exit(0)
}
for (const program of Object.values(PROGRAMS)) {
  if (!fs.existsSync(program.file)) fail(`${program.file} is missing`)
}
makePrefix()
emptyWorkerLogFolder()
// A persistent wineserver for the prefix until the end.
spawnSync(WINESERVER, ['-p'], { env: wineEnv, stdio: 'ignore' })
try {
  const samples = Object.fromEntries(Object.keys(PROGRAMS).map((name) => [name, []]))
  for (let i = 0; i < WARM_UP_RUNS; i++) Object.values(PROGRAMS).forEach(millisecondsToRun)
  for (let i = 0; i < runs; i++) {
    for (const [name, program] of Object.entries(PROGRAMS)) samples[name].push(millisecondsToRun(program))
  }
  const worker = median(samples.worker)
  console.log(`ms from start to end under ${path.basename(loader)} (median of ${runs} interleaved runs, warm prefix)`)
  console.log(`${'floor'.padEnd(FLOOR_WIDTH)}   floor   worker   ratio`)
  for (const [name, label] of Object.entries(FLOORS)) {
    const floor = median(samples[name])
    console.log(`${label.padEnd(FLOOR_WIDTH)}   ${floor.toFixed(1).padStart(5)}   ${worker.toFixed(1).padStart(6)}   ${(worker / floor).toFixed(2).padStart(5)}`)
  }
} finally {
  spawnSync(WINESERVER, ['-k'], { env: wineEnv, stdio: 'ignore' })
}
