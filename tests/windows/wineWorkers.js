// Running the real KeloMeeting.worker.exe and the browser process stand-in
// under wine, for the tests and the crash-storm runner: programs of a wine
// prefix, the user's local application-data folder, sessions of workers,
// and what their log folders hold.

'use strict'

const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const path = require('node:path')
const { runWithProgressBound } = require('./progressBound')

const repo = path.resolve(__dirname, '..', '..')
const STACKWALK = path.join(repo, 'node_modules', 'minidump', 'bin',
  'linux-x64', 'minidump_stackwalk')
const LOG_SUB_PATH = ['Velmora', 'Velmora Meeting', 'Log']
const SHELL_FOLDERS_KEY = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\' +
  'CurrentVersion\\Explorer\\User Shell Folders'
// A run is ended once its prefix has made no progress for this long (no
// process ended, no file under the root grew, no output), however long it
// has run: under load wine takes tens of seconds for one dump, and a
// session's server writes its rescues one after another.
const PROGRESS_BOUND_MS = 180000
// reg.exe can fail when the wineserver is busy: the value is set again
// until it reads back.
const REGISTRY_TRIES = 5

// The name of a dump: <pid>_<tid>_<YYYYmmdd-HHMMSS>.<ms>.dmp.
const DUMP_NAME = /^(\d+)_(\d+)_(\d{8}-\d{6})\.(0|[1-9]\d{0,2})\.dmp$/

// |prefix| is the wine prefix; |root| a folder inside its drive C that the
// caller owns, where the runs write (log folders, dumps); a run is ended
// once nothing under the root or among the prefix's processes has moved for
// |progressBoundMs|.
function wineWorkers ({ wineRun, prefix, root, workerExe, browserStandin, progressBoundMs = PROGRESS_BOUND_MS }) {
  const driveC = path.join(prefix, 'drive_c')
  const watch = { prefix, folder: root, boundMs: progressBoundMs }
  // |env| is added to the environment.
  const environment = (env = {}) => ({ ...process.env, ...env, KELO_WINEPREFIX: prefix })

  const errorsFile = path.join(root, 'wine-errors.txt')
  const openErrors = () => fs.openSync(errorsFile, 'a')
  const errorsSize = () => fs.existsSync(errorsFile) ? fs.statSync(errorsFile).size : 0
  // What was written to stderr since |offset|, wine's own messages included:
  // with runs that go at once, theirs too. For failure messages.
  const errorsSince = (offset) => fs.readFileSync(errorsFile).subarray(offset).toString('utf8').trim()

  // Fails for a run that was ended for want of progress, with what it was
  // doing then.
  function assertNotEnded (program, args, run) {
    if (run.ended) assert.fail(`${path.basename(program)} ${args.join(' ')} was ended: ${run.ended}`)
  }

  // Runs a program of the prefix; answers its exit status, stdout and
  // stderr. stderr is kept in a file (wine's services may hold it).
  function wine (program, args) {
    const from = errorsSize()
    fs.mkdirSync(root, { recursive: true })
    // The bound needs a watcher that runs while this waits: a process of
    // its own.
    const result = spawnSync(process.execPath, [path.join(__dirname, 'progressBound.js'),
      JSON.stringify({ program: wineRun, args: [program, ...args], errorsFile, watch })],
    { env: environment(), encoding: 'utf8', maxBuffer: 1 << 28 })
    assert.equal(result.status, 0, `${program} did not run: ${result.stderr}`)
    const run = JSON.parse(result.stdout)
    assertNotEnded(program, args, run)
    return { status: run.status, stdout: Buffer.from(run.stdout, 'base64').toString('utf8'), stderr: errorsSince(from) }
  }

  // The same without waiting, so that several runs go at once.
  async function wineAsync (program, args, env) {
    const from = errorsSize()
    fs.mkdirSync(root, { recursive: true })
    const errors = openErrors()
    try {
      const run = await runWithProgressBound(wineRun, [program, ...args],
        { env: environment(env), errors, watch })
      assertNotEnded(program, args, run)
      return { status: run.status, signal: run.signal, stdout: run.stdout.toString('utf8'), stderr: errorsSince(from) }
    } finally {
      fs.closeSync(errors)
    }
  }

  function windowsPath (unixPath) {
    return 'C:\\' + path.relative(driveC, unixPath).split(path.sep).join('\\')
  }

  const reg = path.join(driveC, 'windows', 'system32', 'reg.exe')

  function localAppDataReads (value) {
    const query = wine(reg, ['query', SHELL_FOLDERS_KEY, '/v', 'Local AppData'])
    return query.status === 0 &&
      query.stdout.split(/\r?\n/).some((line) => line.trim().endsWith(value))
  }

  // "Local AppData" as REG_EXPAND_SZ, imported from a UTF-16 .reg file so
  // that any character survives; checked by reading it back.
  function setLocalAppData (value) {
    const data = Buffer.from(value + '\0', 'utf16le').toString('hex')
      .match(/../g).join(',')
    const text = 'Windows Registry Editor Version 5.00\r\n\r\n' +
      `[${SHELL_FOLDERS_KEY}]\r\n"Local AppData"=hex(2):${data}\r\n`
    const file = path.join(root, 'local-app-data.reg')
    fs.writeFileSync(file, Buffer.concat([Buffer.from([0xff, 0xfe]),
      Buffer.from(text, 'utf16le')]))
    // reg query prints in the console's code page: only ASCII is compared.
    const ascii = /^[\x20-\x7e]*$/.test(value)
    let imported
    for (let i = 0; i < REGISTRY_TRIES; i++) {
      imported = wine(reg, ['import', windowsPath(file)])
      if (imported.status === 0 && (!ascii || localAppDataReads(value))) return
    }
    assert.fail(`Local AppData could not be set to ${value}: reg import ended with ${imported.status}: ${imported.stderr}`)
  }

  // A fresh, empty folder under the root.
  function freshFolder (name) {
    const folder = path.join(root, name)
    fs.rmSync(folder, { recursive: true, force: true })
    fs.mkdirSync(folder, { recursive: true })
    return folder
  }

  // What the browser process stand-in reports of its session: its process
  // id, the crash servers it ended and those still running once its
  // workers had ended, each worker's process id, full exit status and
  // milliseconds from the resume to its end, the workers' completion lines,
  // the answer to its own registration, what a squatter on the pipe read,
  // and how many threads the server ran under a flood of clients.
  function readSession (stdout) {
    const ids = (pattern) => [...stdout.matchAll(pattern)].map((m) => m[1])
    const ended = Object.fromEntries([...stdout.matchAll(/^ended (\d+) (\d+)\r?$/gm)]
      .map((m) => [m[1], Number(m[2])]))
    return {
      browserId: stdout.match(/^browser (\d+)\r?$/m)?.[1],
      endedServers: ids(/^ended server (\d+)\r?$/gm),
      servers: ids(/^server (\d+)\r?$/gm),
      workers: [...stdout.matchAll(/^worker (\d+) ([0-9a-f]{8})\r?$/gm)]
        .map((m) => ({ processId: m[1], status: parseInt(m[2], 16), msToEnd: ended[m[1]] })),
      completionLines: (stdout.match(/^dump [^\n]*\n/gm) || []).join(''),
      registration: stdout.match(/^registration (\w+)\r?$/m)?.[1],
      squatterRead: Number(stdout.match(/^squatter read (\d+)\r?$/m)?.[1]),
      serverThreads: Number(stdout.match(/^server threads (\d+)\r?$/m)?.[1]),
      serverHandles: Number(stdout.match(/^server handles (\d+)\r?$/m)?.[1])
    }
  }

  // Runs workers with |workerArgs| under a browser process stand-in of their
  // own, started with |browserArgs| and |env|; resolves once it has ended.
  // Several may run at once.
  async function runSession (browserArgs, workerArgs, env) {
    const started = new Date()
    const run = await wineAsync(browserStandin, [...browserArgs, '--', ...workerArgs], env)
    assert.equal(run.status, 0, `the browser process stand-in: ${run.stdout}${run.stderr}`)
    const session = readSession(run.stdout)
    assert.ok(session.browserId, run.stdout)
    return { ...session, stdout: session.completionLines, started, ended: new Date() }
  }

  return { wine, wineAsync, windowsPath, setLocalAppData, freshFolder, runSession, workerExe }
}

// The named dumps of |logFolder| and everything else there that is not a
// log: what a crash must not leave.
function folderContent (logFolder) {
  const files = fs.readdirSync(logFolder)
  return {
    dumps: files.filter((f) => DUMP_NAME.test(f)),
    strays: files.filter((f) => !DUMP_NAME.test(f) && !/^worker\.\d+\.log$/.test(f))
  }
}

// minidump_stackwalk's reading of |file|; null when it cannot read it.
function walkDump (file) {
  const walk = spawnSync(STACKWALK, [file], { encoding: 'utf8' })
  return walk.status === 0 ? walk.stdout : null
}

module.exports = { wineWorkers, folderContent, walkDump, DUMP_NAME, LOG_SUB_PATH, STACKWALK }
