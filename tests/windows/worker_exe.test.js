// The real KeloMeeting.worker.exe under wine (the 32-bit product under
// 32-bit wine, its 64-bit twin under wine64), driven through the stand-in
// libraries' switches: exit code, log folder and log, the script resource,
// and crash dumps read back with Breakpad's minidump_stackwalk. Started
// straight from Linux, a worker has no browser process and no crash server;
// started by the browser process stand-in, it registers with its session's
// crash server, which rescues the dumps that cannot be written inside it.
//
// Run by CTest of the win32 and win64 builds, which set:
//   KELO_WORKER_EXE   the executable
//   KELO_BROWSER_STANDIN  the browser process stand-in that starts workers
//                     in a session of their own (BrowserProcessStandin.cpp)
//   KELO_WORKER_CPU   the CPU its dumps name: x86 or amd64
//   KELO_WINE_RUN     scripts/wine-run
//   KELO_WINEPREFIX   the wine prefix that wine-run uses
// Each case points the user's local application-data folder at a fresh folder
// of its own (registry "User Shell Folders"); the old value is put back at
// the end.

'use strict'

const assert = require('node:assert/strict')
const fs = require('node:fs')
const path = require('node:path')
const { after, before, describe, test } = require('node:test')
const { HANDLER_SOURCE } = require('../shared/logSources')
const { wineWorkers, folderContent, walkDump, DUMP_NAME, LOG_SUB_PATH } = require('./wineWorkers')

const repo = path.resolve(__dirname, '..', '..')
const workerExe = process.env.KELO_WORKER_EXE
const workerCpu = process.env.KELO_WORKER_CPU
const winePrefix = process.env.KELO_WINEPREFIX || ''
const script = fs.readFileSync(path.join(repo, 'res', 'cef_meeting.js'))

const DEFAULT_LOCAL_APP_DATA = '%USERPROFILE%\\AppData\\Local'
// A crash server ends at once when its session is over; this is ample.
const SERVER_END_TIMEOUT_MS = 20000

const testRoot = path.join(winePrefix, 'drive_c', 'kelo-worker-exe-test')
const { wine, wineAsync, windowsPath, setLocalAppData, freshFolder, runSession } =
  wineWorkers({
    wineRun: process.env.KELO_WINE_RUN,
    prefix: winePrefix,
    root: testRoot,
    workerExe,
    browserStandin: process.env.KELO_BROWSER_STANDIN
  })

// A fresh local application-data folder for one case.
function freshLocalAppData (name) {
  const folder = freshFolder(name)
  setLocalAppData(windowsPath(folder))
  return folder
}

// The environment variable that names each process's own local
// application-data folder after localAppDataByProcess (ASCII paths only).
const LOCAL_APP_DATA_VARIABLE = 'KELO_TEST_LOCAL_APP_DATA'

// Lets runs that go at once have a folder each: the registry value names an
// environment variable, which Windows expands in each process.
function localAppDataByProcess () {
  setLocalAppData(`%${LOCAL_APP_DATA_VARIABLE}%`)
}

function runWorker (args) {
  return wine(workerExe, args)
}

// The crash servers of this prefix that still serve the session of browser
// process |browserId|, as Linux sees wine's processes: by the command line.
function serversOfSession (browserId) {
  const servers = []
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const commandLine = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')
      const environment = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0')
      if (commandLine.includes(`--kelo-crash-server=${browserId}.`) &&
        environment.includes(`WINEPREFIX=${winePrefix}`)) servers.push(pid)
    } catch {
      // the process has ended
    }
  }
  return servers
}

// Fails unless no crash server of the session is left within a bound.
async function noServerOutlives (session) {
  const deadline = Date.now() + SERVER_END_TIMEOUT_MS
  while (serversOfSession(session.browserId).length > 0) {
    assert.ok(Date.now() < deadline, `a crash server outlived the session of ${session.browserId}`)
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
}

// |text| as a regular expression that matches it alone.
const literal = (text) => text.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&')

// The crash follows the renderer's OnWebKitInitialized record at once; a
// dump named when it was written, not at the crash, would be named at least
// the watchdog's stall bound later, when the server wrote it.
const WRITER_STALL_BOUND_MS = 2000

function assertNamedAtTheCrash (label, dump, logFolder) {
  const { time } = readRendererLog(logFolder)
  const record = time.match(/^(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)\.(\d+)$/)
  const recordTime = Date.UTC(record[1], record[2] - 1, record[3], record[4], record[5],
    record[6], record[7])
  assert.ok(dump.time >= recordTime - 1 && dump.time - recordTime < WRITER_STALL_BOUND_MS,
    `${label}: dump named ${dump.time - recordTime} ms after the last record before the crash`)
}

// The renderer's log, found by its per-process file name.
function readRendererLog (logFolder) {
  const files = fs.readdirSync(logFolder).filter((f) => /^worker\.\d+\.log$/.test(f))
  assert.equal(files.length, 1, `one log file in ${logFolder}: ${files}`)
  const text = fs.readFileSync(path.join(logFolder, files[0]), 'utf8')
  const record = text.match(new RegExp(`^(\\S+ \\S+) (\\d+) (\\d+) INFO ${literal(HANDLER_SOURCE)}` +
    '\\(\\d+\\): MeetingV8Handler::OnWebKitInitialized$', 'm'))
  assert.ok(record, `OnWebKitInitialized record in:\n${text}`)
  assert.equal(files[0], `worker.${record[2]}.log`)
  return { time: record[1], processId: record[2], threadId: record[3] }
}

// "YYYYmmdd-HHMMSS" of a local time.
// "YYYYmmdd-HHMMSS" of a time in |timeZone| (an IANA name, as TZ gives wine
// its local time), this process's own by default.
function stamp (date, timeZone) {
  const parts = Object.fromEntries(new Intl.DateTimeFormat('en-GB', {
    timeZone,
    hourCycle: 'h23',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit'
  }).formatToParts(date).map(({ type, value }) => [type, value]))
  return `${parts.year}${parts.month}${parts.day}-${parts.hour}${parts.minute}${parts.second}`
}

// Runs the worker with |args|; notes when it started and ended.
function runTimed (args) {
  const started = new Date()
  const run = runWorker(args)
  return { ...run, started, ended: new Date() }
}

// The same without waiting, in |localAppData| (see localAppDataByProcess).
async function runTimedAsync (args, localAppData) {
  const started = new Date()
  const run = await wineAsync(workerExe, args,
    { [LOCAL_APP_DATA_VARIABLE]: windowsPath(localAppData) })
  return { ...run, started, ended: new Date() }
}

// A session whose processes have |localAppData| (see localAppDataByProcess).
function runSessionIn (localAppData, browserArgs, workerArgs) {
  return runSession(browserArgs, workerArgs,
    { [LOCAL_APP_DATA_VARIABLE]: windowsPath(localAppData) })
}

// The one dump that a crashed run left in |logFolder|, and nothing else but
// logs: reported on standard output under its guid, named
// <pid>_<tid>_<local time>.<ms>.dmp with a time within the run, and read by
// minidump_stackwalk. Answers the guid, the ids of its name and the crash
// reason.
function oneNamedDump (label, run, logFolder) {
  // The C runtime's text-mode standard output ends the line with CR LF.
  const reported = run.stdout.match(/^dump guid is ([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\r\n$/)
  assert.ok(reported, `${label}: standard output ${JSON.stringify(run.stdout)}`)

  const { dumps, strays } = folderContent(logFolder)
  assert.deepEqual(strays, [], `${label}: what else the crash left`)
  assert.equal(dumps.length, 1, `${label}: ${dumps}`)
  const name = dumps[0].match(DUMP_NAME)
  assert.ok(name[3] >= stamp(new Date(run.started - 1000), run.timeZone) &&
    name[3] <= stamp(new Date(run.ended.getTime() + 1000), run.timeZone),
  `${label}: local time of the dump ${name[3]}`)

  const walk = walkDump(path.join(logFolder, dumps[0]))
  assert.ok(walk, `${label}: minidump_stackwalk reads ${dumps[0]}`)
  assert.equal(walk.match(/^CPU: (\S+)$/m)?.[1], workerCpu, label)
  const crashReason = walk.match(/^Crash reason: +(.*)$/m)
  assert.ok(crashReason, label)
  return {
    file: path.join(logFolder, dumps[0]),
    guid: reported[1],
    writer: dumpWriter(path.join(logFolder, dumps[0])),
    processId: name[1],
    threadId: name[2],
    // The local time of its name, in milliseconds as if it were UTC.
    time: Date.UTC(name[3].slice(0, 4), name[3].slice(4, 6) - 1, name[3].slice(6, 8),
      name[3].slice(9, 11), name[3].slice(11, 13), name[3].slice(13, 15), name[4]),
    crashReason: crashReason[1],
    walk
  }
}

// Each fault kind: the status it ends the process with on Windows, and what
// its dump holds. The dump's context is where the fault was raised: in the
// stand-in library for the access violation, in the worker's handler for the
// reports. On x86 the invalid-parameter context starts higher up:
// RtlCaptureContext reads its caller's EBP frame and describes the frame
// above it, which is the CRT function that reported, then the module that
// passed the bad parameter (Windows and wine alike).
const FAULT_CASES = [
  {
    fault: 'access-violation',
    reason: /EXCEPTION_ACCESS_VIOLATION_WRITE/,
    status: 0xC0000005, // STATUS_ACCESS_VIOLATION
    assertion: undefined,
    topModules: { amd64: ['CefIntegration.dll'], x86: ['CefIntegration.dll'] }
  },
  {
    fault: 'pure-virtual',
    reason: /EXCEPTION_NONCONTINUABLE_EXCEPTION|0xc0000025/,
    status: 0xC0000409, // STATUS_STACK_BUFFER_OVERRUN
    assertion: 'Pure virtual function called',
    topModules: { amd64: ['KeloMeeting.worker.exe'], x86: ['KeloMeeting.worker.exe'] }
  },
  {
    fault: 'invalid-parameter',
    reason: /STATUS_INVALID_PARAMETER|0xc000000d/,
    status: 0xC0000417, // STATUS_INVALID_CRUNTIME_PARAMETER
    assertion: undefined,
    topModules: {
      amd64: ['KeloMeeting.worker.exe'],
      x86: ['ucrtbase.dll', 'CefIntegration.dll']
    }
  }
]

// Who wrote the dump at |file|: 'worker' in-process, 'server' from outside.
// Breakpad's own stream (MD_BREAKPAD_INFO_STREAM) names the thread that
// wrote the dump only when that thread belongs to the dumped process.
function dumpWriter (file) {
  const dump = fs.readFileSync(file)
  const streams = dump.readUInt32LE(8)
  const directory = dump.readUInt32LE(12)
  for (let i = 0; i < streams; i++) {
    const entry = directory + 12 * i
    if (dump.readUInt32LE(entry) === 0x47670001) {
      const validity = dump.readUInt32LE(dump.readUInt32LE(entry + 8))
      return validity === 0 ? 'server' : 'worker'
    }
  }
  assert.fail(`no Breakpad stream in ${file}`)
}

const MAX_PATH = 260

// As many dumps as a log folder keeps: more, and the oldest go.
const KEPT_DUMPS = 50

// Access violations raised while the crashing thread holds a lock that
// in-process dump writing needs: only a crash server can dump them.
const LOCK_HELD_CASES = ['heap', 'loader'].map((lock) => ({
  ...FAULT_CASES[0],
  fault: `access-violation-with-${lock}-lock`
}))

// The reports raised while the heap lock is held: the server writes their
// dumps from the crash record, with the exception that the worker's handler
// made up for the report, and the report as the dump's assertion.
const REPORT_WITH_HEAP_LOCK_CASES = [
  { ...FAULT_CASES[1], fault: 'pure-virtual-with-heap-lock' },
  {
    ...FAULT_CASES[2],
    fault: 'invalid-parameter-with-heap-lock',
    assertion: 'Invalid parameter passed to library function'
  }
]

// What every dump of |faultCase| holds, written in-process or by the server.
function assertFaultDump ({ fault, reason, assertion, topModules }, dump) {
  assert.match(dump.crashReason, reason, fault)
  assert.equal(dump.walk.match(/^Assertion: (.*)$/m)?.[1], assertion, fault)
  const frames = crashingThreadFrames(dump.walk)
  const top = topModules[workerCpu]
  assert.deepEqual(frames.slice(0, top.length), top,
    `${fault}: top frames of ${frames.join(', ')}`)
}

// Under wine a process's exit status reaches Linux as its low byte only.
const wineExitStatus = (windowsStatus) => windowsStatus & 0xff

// The modules of the crashing thread's frames, from the top.
function crashingThreadFrames (walk) {
  const thread = walk.split(/\n\n/).find((block) => /^Thread \d+ \(crashed\)/.test(block))
  assert.ok(thread, `a crashed thread in:\n${walk}`)
  return [...thread.matchAll(/^ *\d+ {2}(\S+)/gm)].map((frame) => frame[1])
}

describe(`KeloMeeting.worker.exe (${workerCpu}) under wine`, { skip: !workerExe }, () => {
  before(() => {
    fs.mkdirSync(testRoot, { recursive: true })
    // The first run makes the prefix if need be.
    const first = runWorker(['--type=utility'])
    assert.equal(first.status, 0, first.stderr)
  })

  after(() => {
    setLocalAppData(DEFAULT_LOCAL_APP_DATA)
    fs.rmSync(testRoot, { recursive: true, force: true })
  })

  test('every kind of sub-process sets up its log and passes the exit code on', () => {
    const cases = [
      { type: 'gpu-process', exitCode: 42 },
      { type: 'utility', exitCode: 0 },
      { type: 'renderer', exitCode: 7 }
    ]
    for (const { type, exitCode } of cases) {
      const localAppData = freshLocalAppData(`kind-${type}`)
      const run = runWorker([`--type=${type}`, `--kelo-standin-exit-code=${exitCode}`])
      assert.equal(run.status, exitCode, `${type}: ${run.stderr}`)
      assert.equal(run.stdout, '', type)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      assert.ok(fs.statSync(logFolder).isDirectory(), type)
      if (type === 'renderer') readRendererLog(logFolder)
    }
  })

  test('the crash server\'s switch starts the server only alone', () => {
    // With another argument after it, the executable is a worker, which
    // passes the stand-in's exit code on; a server of that (ended) session
    // would end with ERROR_NOT_FOUND.
    freshLocalAppData('server switch')
    const run = runWorker(['--kelo-crash-server=1.0000000000000001', '--type=utility',
      '--kelo-standin-exit-code=7'])
    assert.equal(run.status, 7, run.stderr)
  })

  test('a renderer registers the script resource byte for byte', () => {
    const localAppData = freshLocalAppData('extension')
    const out = path.join(localAppData, 'extension.txt')
    const run = runWorker(['--type=renderer',
      `--kelo-standin-extension-out=${windowsPath(out)}`])
    assert.equal(run.status, 0, run.stderr)
    assert.deepEqual(fs.readFileSync(out),
      Buffer.concat([Buffer.from('v8/cef_meeting\n'), script]))
  })

  test('a log folder that cannot be created leaves the sub-process running', () => {
    const localAppData = freshLocalAppData('uncreatable')
    fs.writeFileSync(path.join(localAppData, 'Velmora'), 'a file, not a folder')
    const out = path.join(localAppData, 'extension.txt')
    const run = runWorker(['--type=renderer', '--kelo-standin-exit-code=9',
      `--kelo-standin-extension-out=${windowsPath(out)}`])
    assert.equal(run.status, 9, run.stderr)
    assert.ok(fs.existsSync(out), 'the renderer ran')
    assert.deepEqual(fs.readdirSync(localAppData).sort(), ['Velmora', 'extension.txt'])
  })

  test('a fault leaves one named dump, readable by minidump_stackwalk, and a crash status', () => {
    const guids = new Set()
    for (const faultCase of FAULT_CASES) {
      const { fault, status } = faultCase
      // Outside ASCII: the log gets the folder as UTF-8, Breakpad as UTF-16.
      const localAppData = freshLocalAppData(`Zo\u00eb \u674e ${fault}`)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      const run = runTimed(['--type=renderer', `--kelo-standin-fault=${fault}`])
      assert.equal(run.status, wineExitStatus(status), `${fault}: exit status: ${run.stderr}`)
      const dump = oneNamedDump(fault, run, logFolder)
      assert.ok(!guids.has(dump.guid), `${fault}: a new guid`)
      guids.add(dump.guid)
      const { processId, threadId } = readRendererLog(logFolder)
      assert.equal(dump.processId, processId, fault)
      assert.equal(dump.threadId, threadId, `${fault}: the faulting thread`)
      assertFaultDump(faultCase, dump)
    }
  })

  test('a fault in any later step of start-up or shut-down leaves one named dump', () => {
    // In start-up order: the crash handler comes first and stays to the end;
    // the log exists once its set-up has run.
    const cases = [
      { call: 'CefEnableHighDPISupport', logged: false },
      { call: 'LogManager::Init', logged: false },
      { call: 'LogManager::UnInit', logged: true },
      { call: '~CefClient', logged: true }
    ]
    for (const { call, logged } of cases) {
      const localAppData = freshLocalAppData(`fault in ${call.replace(/\W/g, '')}`)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      const run = runTimed(['--type=renderer', '--kelo-standin-fault=access-violation',
        `--kelo-standin-fault-in=${call}`])
      const dump = oneNamedDump(call, run, logFolder)
      assert.match(dump.crashReason, /EXCEPTION_ACCESS_VIOLATION_WRITE/, call)
      if (!logged) {
        assert.deepEqual(fs.readdirSync(logFolder).filter((f) => f.endsWith('.log')), [],
          `${call}: no log yet`)
        continue
      }
      const { processId, threadId } = readRendererLog(logFolder)
      assert.equal(dump.processId, processId, call)
      assert.equal(dump.threadId, threadId, `${call}: the faulting thread`)
    }
  })

  test('a fault while a lock is held still ends the process with its status', async () => {
    // Without a crash server, a crash that holds the heap's or the loader's
    // lock cannot be dumped: it ends once its dump writer has made no
    // progress for the watchdog's bound, and leaves nothing behind. The
    // cases run at once, so that the test waits for the bound once. The
    // completion line does not need stdout's lock.
    const cases = [
      { fault: 'access-violation-with-heap-lock', dumped: false },
      { fault: 'access-violation-with-stdout-lock', dumped: true },
      { fault: 'access-violation-with-loader-lock', dumped: false }
    ]
    localAppDataByProcess()
    const runs = await Promise.all(cases.map(async ({ fault }) => {
      const localAppData = freshFolder(`locked ${fault}`)
      const run = await runTimedAsync(['--type=renderer', `--kelo-standin-fault=${fault}`],
        localAppData)
      return { run, logFolder: path.join(localAppData, ...LOG_SUB_PATH) }
    }))
    cases.forEach(({ fault, dumped }, i) => {
      const { run, logFolder } = runs[i]
      assert.equal(run.status, wineExitStatus(0xC0000005), // STATUS_ACCESS_VIOLATION
        `${fault}: exit status (signal ${run.signal}): ${run.stderr}`)
      const { processId, threadId } = readRendererLog(logFolder)
      if (!dumped) {
        assert.equal(run.stdout, '', fault)
        assert.deepEqual(folderContent(logFolder), { dumps: [], strays: [] },
          `${fault}: nothing left by process ${processId}`)
        return
      }
      const dump = oneNamedDump(fault, run, logFolder)
      assert.match(dump.crashReason, /EXCEPTION_ACCESS_VIOLATION_WRITE/, fault)
      assert.equal(dump.processId, processId, fault)
      assert.equal(dump.threadId, threadId, `${fault}: the faulting thread`)
    })
  })

  test('in a session, each fault leaves one named dump: written in-process, or by the server where a lock is held', async () => {
    // The sessions run at once, each in a folder of its own: the server
    // that a session's browser process starts has its environment.
    localAppDataByProcess()
    const cases = [
      ...FAULT_CASES.map((faultCase) => ({ ...faultCase, writer: 'worker' })),
      ...[...LOCK_HELD_CASES, ...REPORT_WITH_HEAP_LOCK_CASES]
        .map((faultCase) => ({ ...faultCase, writer: 'server' }))
    ]
    await Promise.all(cases.map(async (faultCase) => {
      const { fault, status, writer } = faultCase
      const localAppData = freshFolder(`session ${fault}`)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      const run = await runSessionIn(localAppData, ['--start-server'],
        ['--type=renderer', `--kelo-standin-fault=${fault}`])
      assert.equal(run.workers[0].status, status, `${fault}: exit status`)
      const dump = oneNamedDump(fault, run, logFolder)
      const { processId, threadId } = readRendererLog(logFolder)
      assert.equal(dump.processId, run.workers[0].processId, fault)
      assert.equal(dump.processId, processId, fault)
      assert.equal(dump.threadId, threadId, `${fault}: the faulting thread`)
      assert.equal(dump.writer, writer, fault)
      assert.ok(fs.readFileSync(dump.file).includes(`kelo-crash-keys\nptype=renderer\n`),
        `${fault}: the crash keys in the dump`)
      assertNamedAtTheCrash(fault, dump, logFolder)
      assertFaultDump(faultCase, dump)
      await noServerOutlives(run)
    }))
  })

  test('in a log folder of more than MAX_PATH characters a fault leaves one named dump, written in-process or by the server', async () => {
    localAppDataByProcess()
    const cases = [
      { ...FAULT_CASES[0], writer: 'worker' },
      { ...LOCK_HELD_CASES[0], writer: 'server' }
    ]
    await Promise.all(cases.map(async (faultCase) => {
      const { fault, status, writer } = faultCase
      // Local application data of 250 characters (its path is read into
      // MAX_PATH characters), and the log folder within it beyond MAX_PATH,
      // made by an earlier run: the shell makes no folder this long.
      const base = freshFolder(`long folder ${fault}`)
      const room = 250 - windowsPath(base).length - 2
      const localAppData = path.join(base, 'a'.repeat(room - 100), 'b'.repeat(100))
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      fs.mkdirSync(logFolder, { recursive: true })
      assert.equal(windowsPath(localAppData).length, 250)
      assert.ok(windowsPath(logFolder).length > MAX_PATH, windowsPath(logFolder))
      const run = await runSessionIn(localAppData, ['--start-server'],
        ['--type=renderer', `--kelo-standin-fault=${fault}`])
      assert.equal(run.workers[0].status, status, `${fault}: exit status`)
      const dump = oneNamedDump(fault, run, logFolder)
      assert.equal(dump.processId, run.workers[0].processId, fault)
      assert.equal(dump.writer, writer, fault)
      assertFaultDump(faultCase, dump)
      await noServerOutlives(run)
    }))
  })

  test('a dump is named in local time, written in-process or by the server', async () => {
    // wine takes its local time from TZ: far from UTC here, with a
    // quarter-hour offset.
    const timeZone = 'Asia/Kathmandu'
    localAppDataByProcess()
    await Promise.all(['access-violation', LOCK_HELD_CASES[1].fault].map(async (fault) => {
      const localAppData = freshFolder(`local time ${fault}`)
      const run = await runSession(['--start-server'], ['--type=renderer', `--kelo-standin-fault=${fault}`],
        { [LOCAL_APP_DATA_VARIABLE]: windowsPath(localAppData), TZ: timeZone })
      oneNamedDump(fault, { ...run, timeZone }, path.join(localAppData, ...LOG_SUB_PATH))
      await noServerOutlives(run)
    }))
  })

  test('crashes that come together each get exactly one dump, a completion line and their status', async () => {
    // Workers pause once started, then all crash at once. Without a lock
    // each writes its own dump, side by side; with the heap lock held the
    // session's one server writes them all. In the second session the
    // first worker starts the server while the others wait for it.
    localAppDataByProcess()
    const sessions = [
      { workers: 2, fault: 'access-violation', writer: 'worker', startServer: true },
      { workers: 5, fault: 'access-violation', writer: 'worker', startServer: false },
      { workers: 2, fault: LOCK_HELD_CASES[0].fault, writer: 'server', startServer: true },
      { workers: 5, fault: LOCK_HELD_CASES[0].fault, writer: 'server', startServer: true }
    ]
    const runs = await Promise.all(sessions.map(async ({ workers, fault, startServer }, i) => {
      const localAppData = freshFolder(`together ${i}`)
      const pause = `kelo-worker-exe-test-${process.pid}-${i}`
      const run = await runSessionIn(localAppData,
        [`--workers=${workers}`, `--resume-together-at=${pause}`,
          ...(startServer ? ['--start-server'] : [])],
        ['--type=renderer', `--kelo-standin-fault=${fault}`, `--kelo-standin-pause=${pause}`])
      return { run, logFolder: path.join(localAppData, ...LOG_SUB_PATH) }
    }))
    await Promise.all(sessions.map(async ({ workers, fault, writer }, i) => {
      const { run, logFolder } = runs[i]
      const label = `${workers} × ${fault}`
      const { dumps, strays } = folderContent(logFolder)
      assert.deepEqual(strays, [], `${label}: what else the crashes left`)
      assert.equal(run.workers.length, workers, label)
      assert.ok(run.servers.length <= 1, `${label}: servers ${run.servers}`)
      assert.equal(run.stdout.match(/^dump guid is [0-9a-f-]{36}\r\n/gm)?.length, workers,
        `${label}: completion lines ${JSON.stringify(run.stdout)}`)
      for (const { processId, status } of run.workers) {
        assert.equal(status, 0xC0000005, `${label}: status of ${processId}`)
        const own = dumps.filter((f) => f.startsWith(`${processId}_`))
        assert.equal(own.length, 1, `${label}: dumps of ${processId} in ${dumps}`)
        assert.ok(walkDump(path.join(logFolder, own[0])), `${label}: ${own[0]} reads`)
        assert.equal(dumpWriter(path.join(logFolder, own[0])), writer, `${label}: ${own[0]}`)
      }
      assert.equal(dumps.length, workers, `${label}: ${dumps}`)
      await noServerOutlives(run)
    }))
  })

  test('in a log folder at its bound every crash of a storm keeps its dump, the oldest go, nothing else', async () => {
    // Each folder holds as many dumps as it keeps, older than the storm and
    // named in no order of age, beside logs and other files older still.
    // Written in-process and by the server alike, each new dump stays and
    // an old one goes for it, the oldest first, once the crash has ended.
    localAppDataByProcess()
    const HOUR_MS = 3600000
    const others = ['worker.1.log', 'notes.txt',
      '0d3c9a4e-4b1f-4c55-9a0e-5f1b2c3d4e5f.dmp', '1_1_20200101-000000.1.dmp.bak']
    const faults = ['access-violation', LOCK_HELD_CASES[0].fault]
    await Promise.all(faults.map(async (fault, i) => {
      const localAppData = freshFolder(`at bound ${i}`)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      fs.mkdirSync(logFolder, { recursive: true })
      const age = (file, hours) => {
        const time = new Date(Date.now() - hours * HOUR_MS)
        fs.utimesSync(path.join(logFolder, file), time, time)
      }
      const oldByAge = Array.from({ length: KEPT_DUMPS },
        (_, n) => `${1000 + (n * 2919) % 5000}_1_20261101-000000.${n}.dmp`)
      oldByAge.forEach((name, n) => {
        fs.writeFileSync(path.join(logFolder, name), `MDMP old ${n}`)
        age(name, 1 + n)
      })
      for (const other of others) {
        fs.writeFileSync(path.join(logFolder, other), other)
        // Within the days for which the log library keeps logs.
        age(other, 100)
      }
      const workers = 3
      const pause = `kelo-worker-exe-test-${process.pid}-bound-${i}`
      const run = await runSessionIn(localAppData,
        [`--workers=${workers}`, `--resume-together-at=${pause}`, '--start-server'],
        ['--type=renderer', `--kelo-standin-fault=${fault}`, `--kelo-standin-pause=${pause}`])
      await noServerOutlives(run)
      assert.equal(run.stdout.match(/^dump guid is [0-9a-f-]{36}\r\n/gm)?.length, workers,
        `${fault}: completion lines ${JSON.stringify(run.stdout)}`)
      const { dumps } = folderContent(logFolder)
      const own = run.workers.map(({ processId }) => {
        const found = dumps.filter((f) => f.startsWith(`${processId}_`) && !oldByAge.includes(f))
        assert.equal(found.length, 1, `${fault}: dumps of ${processId} in ${dumps}`)
        assert.ok(walkDump(path.join(logFolder, found[0])), `${fault}: ${found[0]} reads`)
        return found[0]
      })
      assert.deepEqual(dumps.sort(), [...own, ...oldByAge.slice(0, KEPT_DUMPS - workers)].sort(),
        `${fault}: the dumps kept`)
      for (const other of others) {
        assert.equal(fs.readFileSync(path.join(logFolder, other), 'utf8'), other, `${fault}: ${other}`)
      }
    }))
  })

  test('the first worker of a session starts its server, one for every worker started together', async () => {
    // The stand-in lets its paused workers go on once the server listens.
    freshLocalAppData('first worker')
    const pause = `kelo-worker-exe-test-${process.pid}-first`
    const run = await runSession(['--workers=3', `--resume-together-at=${pause}`,
      '--resume-when-server-ready'], ['--type=utility', `--kelo-standin-pause=${pause}`])
    assert.deepEqual(run.workers.map((w) => w.status), [0, 0, 0])
    assert.equal(run.servers.length, 1, `servers ${run.servers}`)
    await noServerOutlives(run)
  })

  test('a worker that ends while it starts its session\'s server leaves that server listening', async () => {
    // The worker ends at once, long before a cold server is up: its end
    // waits for the start, so that the server runs for the session's other
    // workers, and ends with the session.
    freshLocalAppData('ends while starting')
    const run = await runSession([], ['--type=utility'])
    assert.deepEqual(run.workers.map((w) => w.status), [0])
    assert.equal(run.servers.length, 1, `servers ${run.servers}`)
    await noServerOutlives(run)
  })

  test('workers that find another starting the server wait for it and register: each lock-held crash gets its dump', async () => {
    // Started together, the workers find the server missing at once: one
    // starts it, the others wait for it. They crash once it listens, holding
    // the loader lock, which a registration still under way does not need
    // (the heap lock would stop it).
    const localAppData = freshLocalAppData('wait for the starter')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const pause = `kelo-worker-exe-test-${process.pid}-starter`
    const workers = 3
    const run = await runSession([`--workers=${workers}`, `--resume-together-at=${pause}`,
      '--resume-when-server-ready'],
    ['--type=renderer', `--kelo-standin-fault=${LOCK_HELD_CASES[1].fault}`,
      `--kelo-standin-pause=${pause}`])
    assert.ok(run.servers.length <= 1, `servers ${run.servers}`)
    assert.equal(run.stdout.match(/^dump guid is [0-9a-f-]{36}\r\n/gm)?.length, workers,
      `completion lines ${JSON.stringify(run.stdout)}`)
    const { dumps, strays } = folderContent(logFolder)
    assert.deepEqual(strays, [], 'what else the crashes left')
    for (const { processId, status } of run.workers) {
      assert.equal(status, 0xC0000005, `status of ${processId}`)
      const own = dumps.filter((f) => f.startsWith(`${processId}_`))
      assert.equal(own.length, 1, `dumps of ${processId} in ${dumps}`)
      assert.equal(dumpWriter(path.join(logFolder, own[0])), 'server', own[0])
    }
    await noServerOutlives(run)
  })

  test('a lock-held crash in the first moments of a session gets its dump from the server its worker starts', async () => {
    // No server runs yet: the workers crash in their first call after the
    // crash handler is installed, while the first of them is still starting
    // the server. What is left of the registration then needs neither lock.
    localAppDataByProcess()
    const cases = [
      { lock: 'heap', workers: 1 },
      { lock: 'loader', workers: 1 },
      { lock: 'heap', workers: 4 }
    ]
    await Promise.all(cases.map(async ({ lock, workers }) => {
      const label = `${lock} lock, ${workers} worker(s)`
      const localAppData = freshFolder(`first moments ${lock} ${workers}`)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      const run = await runSessionIn(localAppData, [`--workers=${workers}`],
        ['--type=renderer', `--kelo-standin-fault=access-violation-with-${lock}-lock`,
          '--kelo-standin-fault-in=CefEnableHighDPISupport'])
      assert.ok(run.servers.length <= 1, `${label}: servers ${run.servers}`)
      assert.equal(run.stdout.match(/^dump guid is [0-9a-f-]{36}\r\n/gm)?.length, workers,
        `${label}: completion lines ${JSON.stringify(run.stdout)}`)
      const { dumps, strays } = folderContent(logFolder)
      assert.deepEqual(strays, [], `${label}: what else the crashes left`)
      for (const { processId, status } of run.workers) {
        assert.equal(status, 0xC0000005, `${label}: status of ${processId}`)
        const own = dumps.filter((f) => f.startsWith(`${processId}_`))
        assert.equal(own.length, 1, `${label}: dumps of ${processId} in ${dumps}`)
        assert.equal(dumpWriter(path.join(logFolder, own[0])), 'server', `${label}: ${own[0]}`)
      }
      await noServerOutlives(run)
    }))
  })

  test('a server that ends while it writes a dump leaves the worker a "dump failed" line and its status', async () => {
    // The stand-in ends the server once the dump's file is begun, after the
    // server has taken the crash.
    freshLocalAppData('server ends in the dump')
    const run = await runSession(['--start-server', '--end-server-at-dump'],
      ['--type=renderer', `--kelo-standin-fault=${LOCK_HELD_CASES[0].fault}`])
    assert.equal(run.endedServers.length, 1, 'the server ended while it wrote the dump')
    assert.equal(run.workers[0].status, 0xC0000005)
    assert.equal(run.stdout, 'dump failed\r\n')
  })

  test('the server writes only into the log folder it derives itself; a dump it cannot write is reported as failed', async () => {
    // The browser process, and so the server that it starts, has for its
    // local application-data folder a file; its workers have a good one.
    localAppDataByProcess()
    const localAppData = freshFolder('server folder unusable')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const notAFolder = path.join(freshFolder('server folder a file'), 'a file')
    fs.writeFileSync(notAFolder, '')
    const run = await runSessionIn(notAFolder,
      ['--start-server', `--worker-env=${LOCAL_APP_DATA_VARIABLE}=${windowsPath(localAppData)}`],
      ['--type=renderer', `--kelo-standin-fault=${LOCK_HELD_CASES[0].fault}`])
    assert.equal(run.workers[0].status, 0xC0000005)
    assert.equal(run.stdout, 'dump failed\r\n')
    readRendererLog(logFolder)
    assert.deepEqual(folderContent(logFolder), { dumps: [], strays: [] })
    await noServerOutlives(run)
  })

  test('a client that connects and stalls keeps no worker from registering or from its dump', async () => {
    const localAppData = freshLocalAppData('stalled client')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const run = await runSession(['--stall-client'],
      ['--type=renderer', `--kelo-standin-fault=${LOCK_HELD_CASES[0].fault}`])
    assert.equal(run.workers[0].status, 0xC0000005)
    const dump = oneNamedDump('stalled client', run, logFolder)
    assert.equal(dump.writer, 'server')
    assert.equal(dump.processId, run.workers[0].processId)
    await noServerOutlives(run)
  })

  test('the server takes on no process but a worker of its own executable, started by the session', async () => {
    // A child of the browser process stand-in that is not the worker's
    // executable registers, with a crash record and events of its own: it is
    // the session's, but no worker.
    freshLocalAppData('foreign client')
    const run = await runSession(['--register-child'], ['--type=utility'])
    assert.equal(run.registration, 'refused')
    await noServerOutlives(run)
  })

  test('a worker whose server has gone still ends with its status', async () => {
    const localAppData = freshLocalAppData('server gone')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const pause = `kelo-worker-exe-test-${process.pid}`
    const run = await runSession(['--start-server', `--end-server-at=${pause}`],
      ['--type=renderer', `--kelo-standin-fault=${LOCK_HELD_CASES[0].fault}`,
        `--kelo-standin-pause=${pause}`])
    assert.equal(run.endedServers.length, 1, 'the server ended before the fault')
    assert.deepEqual(run.servers, [])
    assert.equal(run.workers[0].status, 0xC0000005)
    assert.equal(run.stdout, '')
    assert.deepEqual(folderContent(logFolder), { dumps: [], strays: [] })
  })

  test('a flood of clients that connect and stall grows the server by no thread', async () => {
    // 100 clients of another program, each connecting again as soon as the
    // server lets it go. The server serves its pipe on its few listening
    // threads, whoever comes: its own threads and wine's are all it runs.
    freshLocalAppData('flood')
    const run = await runSession(['--flood=100', '--workers=3'], ['--type=utility'])
    assert.deepEqual(run.workers.map((w) => w.status), [0, 0, 0])
    assert.ok(run.serverThreads > 0 && run.serverThreads <= 20,
      `server threads under the flood: ${run.serverThreads}`)
    await noServerOutlives(run)
  })

  test('workers keep trying past another program\'s instances of their server\'s pipe until the server takes them', async () => {
    // 50 instances of the session's pipe, opened by another process beside
    // the server's, are met first. Each worker holds on to those it meets
    // until it reaches the server; the stand-in lets the workers crash, with
    // the heap lock held, once they have let go of all of them.
    const localAppData = freshLocalAppData('foreign instances')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const pause = `kelo-worker-exe-test-${process.pid}-foreign`
    const run = await runSession(['--workers=2', '--foreign-instances=50',
      `--resume-together-at=${pause}`, '--resume-when-foreign-released'],
    ['--type=renderer', `--kelo-standin-fault=${LOCK_HELD_CASES[0].fault}`,
      `--kelo-standin-pause=${pause}`])
    assert.equal(run.squatterRead, 0, 'what the workers sent the other program')
    assert.deepEqual(run.workers.map((w) => w.status), [0xC0000005, 0xC0000005])
    assert.equal(run.stdout.match(/^dump guid is [0-9a-f-]{36}\r\n/gm)?.length, 2,
      `completion lines ${JSON.stringify(run.stdout)}`)
    const { dumps } = folderContent(logFolder)
    for (const { processId } of run.workers) {
      const own = dumps.filter((f) => f.startsWith(`${processId}_`))
      assert.equal(own.length, 1, `dumps of ${processId} in ${dumps}`)
      assert.equal(dumpWriter(path.join(logFolder, own[0])), 'server', own[0])
    }
    await noServerOutlives(run)
  })

  test('a worker whose session\'s start mutex another process holds writes its dump itself', async () => {
    const localAppData = freshLocalAppData('start mutex held')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const run = await runSession(['--hold-start-mutex'],
      ['--type=renderer', '--kelo-standin-fault=access-violation'])
    assert.deepEqual(run.servers, [], 'no server started')
    assert.equal(run.workers[0].status, 0xC0000005)
    const dump = oneNamedDump('start mutex held', run, logFolder)
    assert.equal(dump.writer, 'worker')
    assert.equal(dump.processId, run.workers[0].processId)
  })

  test('a worker uses no server of another program: it sends it nothing and writes its dumps itself', async () => {
    // The stand-in opens the session's pipe first and reads what clients
    // write; the worker sees whose pipe it is.
    const localAppData = freshLocalAppData('pipe squatted')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const run = await runSession(['--squat-pipe'],
      ['--type=renderer', '--kelo-standin-fault=access-violation'])
    assert.deepEqual(run.servers, [], 'no server started')
    assert.equal(run.squatterRead, 0, 'what the worker sent the squatter')
    assert.equal(run.workers[0].status, 0xC0000005)
    const dump = oneNamedDump('pipe squatted', run, logFolder)
    assert.equal(dump.writer, 'worker')
    assert.equal(dump.processId, run.workers[0].processId)
  })

  test('a run that makes no progress is ended, and the failure says what it was doing', async (t) => {
    // The browser process stand-in waits for workers to pause at a name
    // they were not given: once they have ended, nothing moves. Runs that
    // the test waits for, and runs that go on meanwhile.
    const stalling = wineWorkers({
      wineRun: process.env.KELO_WINE_RUN,
      prefix: winePrefix,
      root: testRoot,
      workerExe,
      browserStandin: process.env.KELO_BROWSER_STANDIN,
      progressBoundMs: 3000
    })
    const args = (name) => [`--resume-together-at=kelo-worker-exe-test-${process.pid}-${name}`, '--',
      '--type=renderer', '--kelo-standin-pause=kelo-worker-exe-test-unknown']
    const cases = [
      { name: 'waited for', run: async () => stalling.wine(process.env.KELO_BROWSER_STANDIN, args('waited')) },
      { name: 'meanwhile', run: () => stalling.wineAsync(process.env.KELO_BROWSER_STANDIN, args('meanwhile')) }
    ]
    for (const { name, run } of cases) {
      await t.test(name, async () => {
        const localAppData = freshLocalAppData(`no progress ${name}`)
        await assert.rejects(run, (error) => {
          assert.match(error.message, /^browser_process_standin\.exe .* was ended: no progress for 3 s/)
          assert.match(error.message, /^processes still running:\n(.*\n)* *\d+ .*browser_process_standin\.exe/m)
          assert.ok(error.message.includes(`files under ${testRoot}:`), error.message)
          assert.ok(error.message.includes(path.relative(testRoot, path.join(localAppData, ...LOG_SUB_PATH))),
            `the worker's log folder in: ${error.message}`)
          assert.match(error.message, /^last output in .*:\nbrowser \d+$/m)
          return true
        })
      })
    }
  })
})
