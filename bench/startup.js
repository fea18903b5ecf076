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
// Started so, from Linux, a worker has no browser process and no crash
// server. Two more rows start it as a browser process does
// (bench/session_startup.cpp, which times each run inside Windows): a worker
// that finds its session's crash server running (the later runs of one
// session), and one that must start it (the one run of a new session each),
// both against the system-calls floor started the same way; floor and
// worker sessions alternate in rounds.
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
// ratio; then the same for the two session rows. Where this machine cannot run the architecture's wine, prints one
// line "not measured: <why>" instead.

require('./lib/help').answerHelp(__filename)

const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const path = require('node:path')

const { median } = require('./lib/median')

const WINESERVER = '/usr/lib/wine/wineserver'
const WARM_UP_RUNS = 3
const SESSION_ROUNDS = 7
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
const SESSION_STARTUP = path.join(bin, 'session_startup.exe')

// The floors' names in the output, which bench/lib/tables.js reads.
const FLOORS = { minimal: 'minimal program', systemCalls: 'minimal program, system calls' }
const SESSION_ROWS = { serverRunning: 'in a session, server running', serverStarting: 'in a session, starting server' }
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

// The milliseconds of each of |runs| runs of |program| one after another in
// one session, as session_startup timed them.
function sessionRuns (program, runs) {
  const run = spawnSync(loader, [SESSION_STARTUP, path.basename(program.file), String(runs), ...program.args], {
    env: wineEnv,
    encoding: 'utf8',
    timeout: RUN_TIMEOUT_MS * runs
  })
  if (run.status !== 0) fail(`session_startup ended with ${run.status ?? run.signal}: ${run.stdout}`)
  return run.stdout.trim().split(/\s+/).map(Number)
}

function millisecondsToRun (program) {
  const start = process.hrtime.bigint()
  const run = spawnSync(loader, [program.file, ...program.args], {
    env: wineEnv,
    stdio: ['ignore', 'ignore', 'pipe'],
    encoding: 'utf8',
    timeout: RUN_TIMEOUT_MS
  })
  const ms = Number(process.hrtime.bigint() - start) / 1e6
  if (run.status !== 0) fail(`${path.basename(program.file)} ended with ${run.status ?? run.signal}: ${run.stderr.trim()}`)
  return ms
}

if (!loader) fail(`unknown architecture ${arch}`)
const whyNot = whyNotRunnable()
if (whyNot) {
  console.log(`not measured: ${whyNot}`)
  process.exit(0)
}
for (const file of [...Object.values(PROGRAMS).map((p) => p.file), SESSION_STARTUP]) {
  if (!fs.existsSync(file)) fail(`${file} is missing`)
}
makePrefix()
emptyWorkerLogFolder()
// A persistent wineserver for the prefix until the end. It cannot be made
// persistent while another runs (wineserver -p then ends with 2), and the
// one that made the prefix ends with its last client: a run that comes as it
// ends loses its connection, so it is waited for first.
spawnSync(WINESERVER, ['-w'], { env: wineEnv, stdio: 'ignore' })
const persistent = spawnSync(WINESERVER, ['-p'], { env: wineEnv, stdio: 'ignore' })
if (persistent.status !== 0) fail(`wineserver -p ended with ${persistent.status ?? persistent.signal}`)
try {
  const samples = Object.fromEntries(Object.keys(PROGRAMS).map((name) => [name, []]))
  for (let i = 0; i < WARM_UP_RUNS; i++) Object.values(PROGRAMS).forEach(millisecondsToRun)
  for (let i = 0; i < runs; i++) {
    for (const [name, program] of Object.entries(PROGRAMS)) samples[name].push(millisecondsToRun(program))
  }
  const worker = median(samples.worker)
  console.log(`ms from start to end under ${path.basename(loader)} (median of ${runs} interleaved runs, warm prefix)`)
  console.log(`${'floor'.padEnd(FLOOR_WIDTH)}   floor   worker   ratio`)
  const print = (label, floor, measured) => console.log(`${label.padEnd(FLOOR_WIDTH)}   ` +
    `${floor.toFixed(1).padStart(5)}   ${measured.toFixed(1).padStart(6)}   ${(measured / floor).toFixed(2).padStart(5)}`)
  for (const [name, label] of Object.entries(FLOORS)) print(label, median(samples[name]), worker)

  // In sessions, in rounds, so that a slow spell of the machine falls on
  // floor and worker alike: the first worker of each longer session starts
  // its server and is not counted; each short session's one worker starts
  // its own.
  const session = { floor: [], serverRunning: [], serverStarting: [] }
  for (let round = 0; round < SESSION_ROUNDS; round++) {
    const roundRuns = Math.ceil(runs / SESSION_ROUNDS)
    session.floor.push(...sessionRuns(PROGRAMS.systemCalls, roundRuns))
    session.serverRunning.push(...sessionRuns(PROGRAMS.worker, roundRuns + 1).slice(1))
    for (let i = 0; i < roundRuns; i++) session.serverStarting.push(sessionRuns(PROGRAMS.worker, 1)[0])
  }
  print(SESSION_ROWS.serverRunning, median(session.floor), median(session.serverRunning))
  print(SESSION_ROWS.serverStarting, median(session.floor), median(session.serverStarting))
} finally {
  spawnSync(WINESERVER, ['-k'], { env: wineEnv, stdio: 'ignore' })
}
