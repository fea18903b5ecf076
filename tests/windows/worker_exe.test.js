// The real KeloMeeting.worker.exe under wine (the 32-bit product under
// 32-bit wine, its 64-bit twin under wine64), driven through the stand-in
// libraries' switches: exit code, log folder and log, the script resource,
// and crash dumps read back with Breakpad's minidump_stackwalk. Started
// straight from Linux, a worker has no browser process and writes its dumps
// itself; started by the browser process stand-in, through the session's
// crash server.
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
const { spawn, spawnSync } = require('node:child_process')
const fs = require('node:fs')
const path = require('node:path')
const { after, before, describe, test } = require('node:test')
const { HANDLER_SOURCE } = require('../shared/logSources')

const repo = path.resolve(__dirname, '..', '..')
const workerExe = process.env.KELO_WORKER_EXE
const browserStandin = process.env.KELO_BROWSER_STANDIN
const workerCpu = process.env.KELO_WORKER_CPU
const wineRun = process.env.KELO_WINE_RUN
const winePrefix = process.env.KELO_WINEPREFIX
const stackwalk = path.join(repo, 'node_modules', 'minidump', 'bin',
  'linux-x64', 'minidump_stackwalk')
const script = fs.readFileSync(path.join(repo, 'res', 'cef_meeting.js'))

const LOG_SUB_PATH = ['Velmora', 'Velmora Meeting', 'Log']
const SHELL_FOLDERS_KEY = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\' +
  'CurrentVersion\\Explorer\\User Shell Folders'
const DEFAULT_LOCAL_APP_DATA = '%USERPROFILE%\\AppData\\Local'
// Each run of the worker ends long before this, a dump or the crash
// watchdog's bound included.
const RUN_TIMEOUT_MS = 120000
// A crash server ends at once when its session is over; this is ample.
const SERVER_END_TIMEOUT_MS = 20000

const driveC = path.join(winePrefix || '', 'drive_c')
const testRoot = path.join(driveC, 'kelo-worker-exe-test')

// How a program of the prefix runs through wine-run: stdout comes back,
// stderr is kept in a file (wine's services may hold it), |env| is added to
// the environment.
function wineOptions (errors, env = {}) {
  return {
    env: { ...process.env, ...env, KELO_WINEPREFIX: winePrefix },
    stdio: ['ignore', 'pipe', errors],
    timeout: RUN_TIMEOUT_MS
  }
}

const openWineErrors = () => fs.openSync(path.join(testRoot, 'wine-errors.txt'), 'a')

// Runs a program of the prefix; answers its exit status and stdout.
function wine (program, args) {
  const errors = openWineErrors()
  try {
    const result = spawnSync(wineRun, [program, ...args], wineOptions(errors))
    assert.equal(result.error, undefined, `${program} did not run`)
    return { status: result.status, stdout: result.stdout.toString('utf8') }
  } finally {
    fs.closeSync(errors)
  }
}

// The same without waiting, so that several runs go at once.
function wineAsync (program, args, env) {
  const errors = openWineErrors()
  return new Promise((resolve, reject) => {
    const child = spawn(wineRun, [program, ...args], wineOptions(errors, env))
    const stdout = []
    child.stdout.on('data', (data) => stdout.push(data))
    child.on('error', reject)
    child.on('close', (status, signal) => {
      fs.closeSync(errors)
      resolve({ status, signal, stdout: Buffer.concat(stdout).toString('utf8') })
    })
  })
}

function windowsPath (unixPath) {
  return 'C:\\' + path.relative(driveC, unixPath).split(path.sep).join('\\')
}

// "Local AppData" as REG_EXPAND_SZ, imported from a UTF-16 .reg file so that
// any character survives.
function setLocalAppData (value) {
  const data = Buffer.from(value + '\0', 'utf16le').toString('hex')
    .match(/../g).join(',')
  const text = 'Windows Registry Editor Version 5.00\r\n\r\n' +
    `[${SHELL_FOLDERS_KEY}]\r\n"Local AppData"=hex(2):${data}\r\n`
  const file = path.join(testRoot, 'local-app-data.reg')
  fs.writeFileSync(file, Buffer.concat([Buffer.from([0xff, 0xfe]),
    Buffer.from(text, 'utf16le')]))
  const reg = path.join(driveC, 'windows', 'system32', 'reg.exe')
  assert.equal(wine(reg, ['import', windowsPath(file)]).status, 0)
}

// A fresh, empty folder of the test.
function freshFolder (name) {
  const folder = path.join(testRoot, name)
  fs.rmSync(folder, { recursive: true, force: true })
  fs.mkdirSync(folder, { recursive: true })
  return folder
}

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

// What the browser process stand-in reports of its session: its process id,
// the crash servers it ended and those still running once its workers had
// ended, each worker's process id and full exit status, and the workers'
// completion lines.
function readSession (stdout) {
  const ids = (pattern) => [...stdout.matchAll(pattern)].map((m) => m[1])
  return {
    browserId: stdout.match(/^browser (\d+)\r?$/m)?.[1],
    endedServers: ids(/^ended server (\d+)\r?$/gm),
    servers: ids(/^server (\d+)\r?$/gm),
    workers: [...stdout.matchAll(/^worker (\d+) ([0-9a-f]{8})\r?$/gm)]
      .map((m) => ({ processId: m[1], status: parseInt(m[2], 16) })),
    completionLines: (stdout.match(/^dump [^\n]*\n/gm) || []).join('')
  }
}

// Runs workers with |workerArgs| under a browser process stand-in of their
// own, started with |browserArgs|; resolves once it has ended. Several may
// run at once.
async function runSession (browserArgs, workerArgs) {
  const started = new Date()
  const run = await wineAsync(browserStandin, [...browserArgs, '--', ...workerArgs])
  assert.equal(run.status, 0, `the browser process stand-in: ${run.stdout}`)
  const session = readSession(run.stdout)
  assert.ok(session.browserId, run.stdout)
  return { ...session, stdout: session.completionLines, started, ended: new Date() }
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

// The renderer's log, found by its per-process file name.
function readRendererLog (logFolder) {
  const files = fs.readdirSync(logFolder).filter((f) => /^worker\.\d+\.log$/.test(f))
  assert.equal(files.length, 1, `one log file in ${logFolder}: ${files}`)
  const text = fs.readFileSync(path.join(logFolder, files[0]), 'utf8')
  const record = text.match(new RegExp(`^\\S+ \\S+ (\\d+) (\\d+) INFO ${literal(HANDLER_SOURCE)}` +
    '\\(\\d+\\): MeetingV8Handler::OnWebKitInitialized$', 'm'))
  assert.ok(record, `OnWebKitInitialized record in:\n${text}`)
  assert.equal(files[0], `worker.${record[1]}.log`)
  return { processId: record[1], threadId: record[2] }
}

// "YYYYmmdd-HHMMSS" of a local time.
function stamp (date) {
  const two = (n) => String(n).padStart(2, '0')
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`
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

// The one dump that a crashed run left in |logFolder|: reported on standard
// output under its guid, named <pid>_<tid>_<local time>.<ms>.dmp with a time
// within the run, and read by minidump_stackwalk. Answers the guid, the ids
// of its name and the crash reason.
function oneNamedDump (label, run, logFolder) {
  // The C runtime's text-mode standard output ends the line with CR LF.
  const reported = run.stdout.match(/^dump guid is ([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\r\n$/)
  assert.ok(reported, `${label}: standard output ${JSON.stringify(run.stdout)}`)

  const dumps = fs.readdirSync(logFolder).filter((f) => f.endsWith('.dmp'))
  assert.equal(dumps.length, 1, `${label}: ${dumps}`)
  const name = dumps[0].match(/^(\d+)_(\d+)_(\d{8}-\d{6})\.(0|[1-9]\d{0,2})\.dmp$/)
  assert.ok(name, `${label}: ${dumps[0]}`)
  assert.ok(name[3] >= stamp(new Date(run.started - 1000)) &&
    name[3] <= stamp(new Date(run.ended.getTime() + 1000)),
  `${label}: local time of the dump ${name[3]}`)

  const walk = spawnSync(stackwalk, [path.join(logFolder, dumps[0])],
    { encoding: 'utf8' })
  assert.equal(walk.status, 0, `${label}: ${walk.stderr}`)
  assert.equal(walk.stdout.match(/^CPU: (\S+)$/m)?.[1], workerCpu, label)
  const crashReason = walk.stdout.match(/^Crash reason: +(.*)$/m)
  assert.ok(crashReason, label)
  return {
    guid: reported[1],
    writer: dumpWriter(path.join(logFolder, dumps[0])),
    processId: name[1],
    threadId: name[2],
    crashReason: crashReason[1],
    walk: walk.stdout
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

// Access violations raised while the crashing thread holds a lock that
// in-process dump writing needs: only a crash server can dump them.
const LOCK_HELD_CASES = ['heap', 'loader'].map((lock) => ({
  ...FAULT_CASES[0],
  fault: `access-violation-with-${lock}-lock`
}))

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
    assert.equal(runWorker(['--type=utility']).status, 0)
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
      assert.equal(run.status, exitCode, type)
      assert.equal(run.stdout, '', type)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      assert.ok(fs.statSync(logFolder).isDirectory(), type)
      if (type === 'renderer') readRendererLog(logFolder)
    }
  })

  test('a renderer registers the script resource byte for byte', () => {
    const localAppData = freshLocalAppData('extension')
    const out = path.join(localAppData, 'extension.txt')
    const run = runWorker(['--type=renderer',
      `--kelo-standin-extension-out=${windowsPath(out)}`])
    assert.equal(run.status, 0)
    assert.deepEqual(fs.readFileSync(out),
      Buffer.concat([Buffer.from('v8/cef_meeting\n'), script]))
  })

  test('a log folder that cannot be created leaves the sub-process running', () => {
    const localAppData = freshLocalAppData('uncreatable')
    fs.writeFileSync(path.join(localAppData, 'Velmora'), 'a file, not a folder')
    const out = path.join(localAppData, 'extension.txt')
    const run = runWorker(['--type=renderer', '--kelo-standin-exit-code=9',
      `--kelo-standin-extension-out=${windowsPath(out)}`])
    assert.equal(run.status, 9)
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
      assert.equal(run.status, wineExitStatus(status), `${fault}: exit status`)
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
    // Writing a dump inside the process needs the heap and the loader lock;
    // a crash that holds either gets no dump, and ends when the watchdog's
    // bound has passed (30 s). The cases run at once, so that the test waits
    // for the bound once. The completion line does not need stdout's lock.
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
        `${fault}: exit status (signal ${run.signal})`)
      const { processId, threadId } = readRendererLog(logFolder)
      if (!dumped) {
        assert.equal(run.stdout, '', fault)
        assert.deepEqual(fs.readdirSync(logFolder).filter((f) => /^\d+_\d+_.*\.dmp$/.test(f)),
          [], `${fault}: no named dump of process ${processId}`)
        return
      }
      const dump = oneNamedDump(fault, run, logFolder)
      assert.match(dump.crashReason, /EXCEPTION_ACCESS_VIOLATION_WRITE/, fault)
      assert.equal(dump.processId, processId, fault)
      assert.equal(dump.threadId, threadId, `${fault}: the faulting thread`)
    })
  })

  test('through the session\'s crash server, each fault leaves its named dump, completion line and status', async () => {
    for (const faultCase of [...FAULT_CASES, ...LOCK_HELD_CASES]) {
      const { fault, status } = faultCase
      const localAppData = freshLocalAppData(`server ${fault}`)
      const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
      const run = await runSession([], ['--type=renderer', `--kelo-standin-fault=${fault}`])
      assert.equal(run.servers.length, 1, `${fault}: one server`)
      assert.equal(run.workers[0].status, status, `${fault}: exit status`)
      const dump = oneNamedDump(fault, run, logFolder)
      const { processId, threadId } = readRendererLog(logFolder)
      assert.equal(dump.processId, run.workers[0].processId, fault)
      assert.equal(dump.processId, processId, fault)
      assert.equal(dump.threadId, threadId, `${fault}: the faulting thread`)
      assert.equal(dump.writer, 'server', fault)
      assertFaultDump(faultCase, dump)
      await noServerOutlives(run)
    }
  })

  test('workers started together share one server; each session has its own, which ends with it', async () => {
    // Every worker pauses once its crash handler is installed, then all
    // crash at once with the heap lock held: only a worker that reached the
    // server leaves a dump.
    const localAppData = freshLocalAppData('sessions')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const sessions = await Promise.all([1, 2].map((n) => {
      const pause = `kelo-worker-exe-test-${process.pid}-${n}`
      return runSession(['--workers=2', `--resume-together-at=${pause}`], ['--type=renderer',
        `--kelo-standin-fault=${LOCK_HELD_CASES[0].fault}`, `--kelo-standin-pause=${pause}`])
    }))
    const dumped = fs.readdirSync(logFolder).filter((f) => f.endsWith('.dmp'))
      .map((f) => f.split('_')[0])
    for (const session of sessions) {
      assert.equal(session.servers.length, 1, `servers of ${session.browserId}`)
      for (const { processId, status } of session.workers) {
        assert.equal(status, 0xC0000005, processId)
        assert.ok(dumped.includes(processId), `a dump of ${processId} in ${dumped}`)
      }
    }
    assert.notEqual(sessions[0].servers[0], sessions[1].servers[0])
    await Promise.all(sessions.map(noServerOutlives))
  })

  test('a worker whose server has gone writes its dump itself and ends with its status', async () => {
    const localAppData = freshLocalAppData('server gone')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const pause = `kelo-worker-exe-test-${process.pid}`
    const run = await runSession([`--end-server-at=${pause}`],
      ['--type=renderer', '--kelo-standin-fault=access-violation', `--kelo-standin-pause=${pause}`])
    assert.equal(run.endedServers.length, 1, 'the server ended before the fault')
    assert.deepEqual(run.servers, [])
    assert.equal(run.workers[0].status, 0xC0000005)
    const dump = oneNamedDump('server gone', run, logFolder)
    assert.equal(dump.writer, 'worker')
    assert.equal(dump.processId, run.workers[0].processId)
    assert.match(dump.crashReason, /EXCEPTION_ACCESS_VIOLATION_WRITE/)
  })

  test('a worker whose server refuses it or never answers writes its dumps itself, as without one', async () => {
    // The stand-in's pipe lets no client in on Windows; wine lets clients in
    // whatever the pipe's security, and nobody ever answers them.
    const localAppData = freshLocalAppData('pipe refused')
    const logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const run = await runSession(['--refuse-pipe'],
      ['--type=renderer', '--kelo-standin-fault=access-violation'])
    assert.deepEqual(run.servers, [], 'no server started')
    assert.equal(run.workers[0].status, 0xC0000005)
    const dump = oneNamedDump('pipe refused', run, logFolder)
    assert.equal(dump.writer, 'worker')
    assert.equal(dump.processId, run.workers[0].processId)
  })
})
