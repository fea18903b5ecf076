#!/usr/bin/env node
'use strict'
// Crash storms and crash loops of the real worker; see USAGE below. Runs the
// worker of a Windows build under wine, started by the browser process
// stand-in, in a wine prefix of its own (bench-wineprefix in the build
// folder). No test: it asserts nothing, and takes minutes.

const USAGE = `usage: node bench/crash_storm.js [--arch win64|win32] [--workers 1,2,5,20,50]
                                [--faults plain,heap-lock] [--loads quiet,busy]
                                [--one-at-a-time | --at-start | --flood N]
                                [--rounds K] [--write]

Storms: N workers of one session crash at the same moment, and what each
crash got is counted. With --one-at-a-time, a crash loop instead: the N
workers of one session start and crash one after another, as in a client
that reloads a crashed view. With --at-start, the workers of a storm crash
in their first call once the crash handler is installed, as soon as they
have started, with no server running yet (the first of them starts it);
their crash-to-exit is counted from their start. With --flood N, N clients
of another program flood the session's pipe meanwhile, each connecting
again as soon as the server lets it go; the line adds the server's threads
and handles as the workers have ended.

  plain       an access violation (written in-process, side by side)
  heap-lock   the same with the process heap's lock held (rescued by the
              session's crash server, which runs before the workers start)
  busy        one spinning process per core runs meanwhile

With --rounds K, each storm runs K times, the faults of one size side by
side (one after the other, in turn), and a line gives the median slowest
crash-to-exit of each; a last line per load and size, the heap-lock median
against the plain one: what a rescue costs beside an in-process dump.

Prints one line per storm: crashes, named dumps that minidump_stackwalk
reads, stray files (anything else in the log folder but logs, a second dump
of a crash included), completion lines, crashes that ended with their status,
and the slowest crash-to-exit. A loop's line has the dumps left in the log
folder at its end, their size, and the time per crash instead: the folder
keeps only the newest. A storm at start is its own row, its fault marked
"at start"; floods have a section of their own. --write puts the table into bench/results.md, in the
section of storms or of loops; rows of other kinds there are kept.`

if (process.argv.includes('--help') || process.argv.includes('-h')) {
  console.log(USAGE)
  process.exit(0)
}

const { spawn } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')

const { wineWorkers, folderContent, walkDump, LOG_SUB_PATH } =
  require('../tests/windows/wineWorkers')

const repo = path.resolve(__dirname, '..')
const resultsFile = path.join(__dirname, 'results.md')
const FAULTS = {
  plain: 'access-violation',
  'heap-lock': 'access-violation-with-heap-lock'
}
const ACCESS_VIOLATION = 0xC0000005
const LOCAL_APP_DATA_VARIABLE = 'KELO_STORM_LOCAL_APP_DATA'

function option (name, fallback) {
  const i = process.argv.indexOf(`--${name}`)
  return i > 0 ? process.argv[i + 1] : fallback
}

const arch = option('arch', 'win64')
const workerCounts = option('workers', '1,2,5,20,50').split(',').map(Number)
const faults = option('faults', 'plain,heap-lock').split(',')
const loads = option('loads', 'quiet,busy').split(',')
const oneAtATime = process.argv.includes('--one-at-a-time')
const atStart = process.argv.includes('--at-start')
const floodClients = Number(option('flood', '0'))
const rounds = Number(option('rounds', '1'))

const build = path.join(repo, 'build', arch)
const prefix = path.join(build, 'bench-wineprefix')
const root = path.join(prefix, 'drive_c', 'kelo-crash-storm')
const bin = path.join(build, 'bin')
const wine = wineWorkers({
  wineRun: path.join(repo, 'scripts', 'wine-run'),
  prefix,
  root,
  workerExe: path.join(bin, 'KeloMeeting.worker.exe'),
  browserStandin: path.join(bin, 'browser_process_standin.exe')
})

// One spinning process per core, until stopped.
function busyCores () {
  const spinners = os.cpus().map(() =>
    spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }))
  return () => spinners.forEach((spinner) => spinner.kill())
}

// The workers of a storm pause once started, then go on together, in a
// session that has been running: its server is up, as it is once the
// browser process has started its first sub-processes. Those of a loop start
// one after another in such a session; those of a storm at start crash as
// soon as they have started, in a session that has no server yet.
function sessionSwitches (workers, index) {
  const pause = `kelo-crash-storm-${process.pid}-${index}`
  if (oneAtATime) {
    return {
      browser: [`--workers=${workers}`, '--one-at-a-time', '--start-server'],
      worker: []
    }
  }
  if (atStart) {
    return {
      browser: [`--workers=${workers}`],
      worker: ['--kelo-standin-fault-in=CefEnableHighDPISupport']
    }
  }
  const flood = floodClients > 0 ? [`--flood=${floodClients}`] : []
  return {
    browser: [`--workers=${workers}`, `--resume-together-at=${pause}`, '--start-server', ...flood],
    worker: [`--kelo-standin-pause=${pause}`]
  }
}

async function storm (workers, fault, load, index) {
  const localAppData = wine.freshFolder(`storm ${index}`)
  const switches = sessionSwitches(workers, index)
  const run = await wine.runSession(
    switches.browser,
    ['--type=renderer', `--kelo-standin-fault=${FAULTS[fault]}`, ...switches.worker],
    { [LOCAL_APP_DATA_VARIABLE]: wine.windowsPath(localAppData) })
  const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
  // The server holds the folder to its bounds as each worker ends: the
  // folder is read once it has ended.
  await serverEnded(run.browserId)
  const { dumps, strays } = folderContent(logFolder)
  const ids = new Set(run.workers.map((w) => w.processId))
  const own = dumps.filter((f) => ids.has(f.split('_')[0]))
  const firstOfEach = new Set(own.map((f) => f.split('_')[0]))
  return {
    arch,
    load,
    fault: atStart ? `${fault} at start` : fault,
    crashes: workers,
    readable: own.filter((f) => walkDump(path.join(logFolder, f))).length,
    strays: strays.length + dumps.length - firstOfEach.size,
    lines: (run.stdout.match(/^dump guid is /gm) || []).length,
    statuses: run.workers.filter((w) => w.status === ACCESS_VIOLATION).length,
    slowestMs: Math.max(...run.workers.map((w) => w.msToEnd ?? NaN)),
    floodClients,
    serverThreads: run.serverThreads,
    serverHandles: run.serverHandles,
    keptDumps: dumps.length,
    keptBytes: dumps.reduce((sum, f) => sum + fs.statSync(path.join(logFolder, f)).size, 0),
    msPerCrash: (run.ended - run.started) / workers
  }
}

// Resolves once no crash server of the session of browser process
// |browserId| runs in the prefix, as Linux sees wine's processes.
async function serverEnded (browserId) {
  const serves = (pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')
        .includes(`--kelo-crash-server=${browserId}.`) &&
        fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0')
          .includes(`WINEPREFIX=${prefix}`)
    } catch {
      return false // the process has ended
    }
  }
  while (fs.readdirSync('/proc').some((name) => /^\d+$/.test(name) && serves(name))) {
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
}

const MIB = 1024 * 1024

// Each kind of run: its section of bench/results.md, what it says, and its
// table.
const TABLES = {
  storm: {
    section: '## Crash storms',
    text: 'Written by `bench/crash_storm.js`: N workers of one session crash at the same moment; ' +
      'every crash should get one readable named dump, a completion line and its status, ' +
      'and leave nothing else. win32 rows come from a machine that runs 32-bit code.',
    columns: ['arch', 'load', 'fault', 'crashes', 'readable named dumps', 'stray files',
      'completion lines', 'crash statuses', 'slowest crash to exit'],
    cells: (r) => [r.arch, r.load, r.fault, r.crashes, r.readable, r.strays, r.lines,
      r.statuses, `${(r.slowestMs / 1000).toFixed(1)} s`]
  },
  flood: {
    section: '## Crash storms beside a flood',
    text: 'Written by `bench/crash_storm.js --flood N`: N clients of another program connect to ' +
      'the session\'s pipe, send nothing and connect again as soon as the server lets them go, ' +
      'while the workers of the session crash together. Every crash should still get one ' +
      'readable named dump, a completion line and its status; the server\'s threads and ' +
      'handles are counted as the workers have ended.',
    columns: ['arch', 'load', 'fault', 'crashes', 'flooding clients', 'readable named dumps',
      'stray files', 'completion lines', 'crash statuses', 'slowest crash to exit',
      'server threads', 'server handles'],
    // A row is of the kind of its first five cells: the flood's size too.
    kindColumns: 5,
    cells: (r) => [r.arch, r.load, r.fault, r.crashes, r.floodClients, r.readable, r.strays,
      r.lines, r.statuses, `${(r.slowestMs / 1000).toFixed(1)} s`, r.serverThreads,
      r.serverHandles]
  },
  loop: {
    section: '## Crash loops',
    text: 'Written by `bench/crash_storm.js --one-at-a-time`: N workers of one session start and ' +
      'crash one after another, as in a client that reloads a crashed view. Every crash should ' +
      'get a completion line and its status; the log folder keeps only the newest dumps, within ' +
      'the bounds that the README gives.',
    columns: ['arch', 'load', 'fault', 'crashes', 'completion lines', 'crash statuses',
      'dumps kept', 'their size', 'readable', 'stray files', 'time per crash'],
    cells: (r) => [r.arch, r.load, r.fault, r.crashes, r.lines, r.statuses, r.keptDumps,
      `${(r.keptBytes / MIB).toFixed(1)} MiB`, r.readable, r.strays,
      `${(r.msPerCrash / 1000).toFixed(1)} s`]
  }
}
const table = TABLES[oneAtATime ? 'loop' : floodClients > 0 ? 'flood' : 'storm']

// The section's table: the rows measured now, after the kept ones.
function section (keptLines, rows) {
  return [
    table.section,
    '',
    table.text,
    '',
    `| ${table.columns.join(' | ')} |`,
    `|${table.columns.map(() => '---').join('|')}|`,
    ...keptLines,
    ...rows.map((r) => `| ${table.cells(r).join(' | ')} |`)
  ].join('\n') + '\n'
}

// Writes |rows| into the table's section of bench/results.md, in place of
// the rows of the same architecture, load, fault and number of crashes; the
// others, and the other sections, are kept.
function writeSection (rows) {
  const text = fs.existsSync(resultsFile) ? fs.readFileSync(resultsFile, 'utf8') : ''
  const at = text.indexOf(table.section)
  const next = at < 0 ? -1 : text.indexOf('\n## ', at + table.section.length)
  const before = at < 0 ? text : text.slice(0, at)
  const after = next < 0 ? '' : text.slice(next + 1)
  const kind = (cellsOfRow) => cellsOfRow.slice(0, table.kindColumns ?? 4).join('|')
  const measured = new Set(rows.map((r) => kind(table.cells(r).map(String))))
  const kept = at < 0
    ? []
    : text.slice(at, next < 0 ? undefined : next).split('\n')
      .filter((line) => /^\| win(32|64) \|/.test(line) &&
        !measured.has(kind(line.slice(2).split(' | '))))
  fs.writeFileSync(resultsFile, before.trimEnd() + '\n\n' + section(kept, rows) +
    (after ? '\n' + after : ''))
}

function median (values) {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

// The median slowest crash-to-exit of each fault's rounds, and the rescue's
// against the in-process dump's.
function reportMedians (load, workers, slowest) {
  const medians = Object.fromEntries(Object.entries(slowest)
    .map(([fault, values]) => [fault, median(values)]))
  for (const [fault, ms] of Object.entries(medians)) {
    console.log(`${load}\t${fault}\t${workers}\tmedian of ${rounds}: ${(ms / 1000).toFixed(1)} s`)
  }
  if (medians.plain && medians['heap-lock']) {
    console.log(`${load}\t${workers}\theap-lock against plain: ` +
      `${(medians['heap-lock'] / medians.plain).toFixed(2)}x`)
  }
}

async function main () {
  fs.mkdirSync(root, { recursive: true })
  // The first run makes the prefix.
  wine.wine(wine.workerExe, ['--type=utility'])
  wine.setLocalAppData(`%${LOCAL_APP_DATA_VARIABLE}%`)
  console.log(table.columns.join('\t'))
  const rows = []
  let index = 0
  for (const load of loads) {
    const stop = load === 'busy' ? busyCores() : () => {}
    try {
      for (const workers of workerCounts) {
        const slowest = Object.fromEntries(faults.map((fault) => [fault, []]))
        for (let round = 0; round < rounds; round++) {
          for (const fault of faults) {
            const row = await storm(workers, fault, load, index++)
            rows.push(row)
            slowest[fault].push(row.slowestMs)
            console.log(table.cells(row).join('\t'))
          }
        }
        if (rounds > 1) reportMedians(load, workers, slowest)
      }
    } finally {
      stop()
    }
  }
  if (process.argv.includes('--write')) {
    writeSection(rows)
    console.log(`crash_storm: wrote ${path.relative(repo, resultsFile)}`)
  }
}

main().catch((error) => {
  console.error(`crash_storm: ${error.message}`)
  process.exitCode = 1
})
