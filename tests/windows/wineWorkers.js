// Running the real KeloMeeting.worker.exe and the browser process stand-in
// under wine, for the tests and the crash-storm runner: programs of a wine
// prefix, the user's local application-data folder, sessions of workers,
// and what their log folders hold.

'use strict'

const assert = require('node:assert/strict')
const { spawn, spawnSync } = require('node:child_process')
const fs = require('node:fs')
const path = require('node:path')

const repo = path.resolve(__dirname, '..', '..')
const STACKWALK = path.join(repo, 'node_modules', 'minidump', 'bin',
  'linux-x64', 'minidump_stackwalk')
const LOG_SUB_PATH = ['Velmora', 'Velmora Meeting', 'Log']
const SHELL_FOLDERS_KEY = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\' +
  'CurrentVersion\\Explorer\\User Shell Folders'
// Each run of a program in a test ends long before this, a dump or the
// crash watchdog included.
const RUN_TIMEOUT_MS = 300000
// reg.exe can fail when the wineserver is busy: the value is set again
// until it reads back.
const REGISTRY_TRIES = 5

// The name of a dump: <pid>_<tid>_<YYYYmmdd-HHMMSS>.<ms>.dmp.
const DUMP_NAME = /^(\d+)_(\d+)_(\d{8}-\d{6})\.(0|[1-9]\d{0,2})\.dmp$/

// |prefix| is the wine prefix; |root| a folder inside its drive C that the
// caller owns; a run that takes longer than |runTimeoutMs| is ended.
function wineWorkers ({ wineRun, prefix, root, workerExe, browserStandin, runTimeoutMs = RUN_TIMEOUT_MS }) {
  const driveC = path.join(prefix, 'drive_c')

  // stdout comes back, stderr is kept in a file (wine's services may hold
  // it), |env| is added to the environment.
  function options (errors, env = {}) {
    return {
      env: { ...process.env, ...env, KELO_WINEPREFIX: prefix },
      stdio: ['ignore', 'pipe', errors],
      timeout: runTimeoutMs
    }
  }

  const errorsFile = path.join(root, 'wine-errors.txt')
  const openErrors = () => fs.openSync(errorsFile, 'a')
  const errorsSize = () => fs.existsSync(errorsFile) ? fs.statSync(errorsFile).size : 0
  // What was written to stderr since |offset|, wine's own messages included:
  // with runs that go at once, theirs too. For failure messages.
  const errorsSince = (offset) => fs.readFileSync(errorsFile).subarray(offset).toString('utf8').trim()

  // Runs a program of the prefix; answers its exit status, stdout and stderr.
  function wine (program, args) {
    const from = errorsSize()
    const errors = openErrors()
    try {
      const result = spawnSync(wineRun, [program, ...args], options(errors))
      assert.equal(result.error, undefined, `${program} did not run`)
      return { status: result.status, stdout: result.stdout.toString('utf8'), stderr: errorsSince(from) }
    } finally {
      fs.closeSync(errors)
    }
  }

  // The same without waiting, so that several runs go at once.
  function wineAsync (program, args, env) {
    const from = errorsSize()
    const errors = openErrors()
    return new Promise((resolve, reject) => {
      const child = spawn(wineRun, [program, ...args], options(errors, env))
      const stdout = []
      child.stdout.on('data', (data) => stdout.push(data))
      child.on('error', reject)
      child.on('close', (status, signal) => {
        fs.closeSync(errors)
        resolve({ status, signal, stdout: Buffer.concat(stdout).toString('utf8'), stderr: errorsSince(from) })
      })
    })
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
  // the answer to its own registration, and what a squatter on the pipe read.
  function readSession (stdout) {
    const ids = (pattern) => [...stdout.matchAll(pattern)].map((m) => m[1])
    const ended = Object.fromEntries([...stdout.matchAll(/^ended (\d+) (\d+)\r?$/gm)]
      .map((m) => [m[1], Number(m[2])]))
    return {
      browserId: stdout.match(/^browser (\d+)\r?$/m)?.[1],
      endedServers: ids(/^ended server (\d+)\r?$/gm),
      servers: ids(/^server (\d+)\r?$/gm),
      workers: [...stdout.matchAll(/^worker (\d+) ([0-9a-f]{8})\r?$/gm)]
        .map((m) => ({ processId: m[1], status: parseInt(m[2], 16), msAfterResume: ended[m[1]] })),
      completionLines: (stdout.match(/^dump [^\n]*\n/gm) || []).join(''),
      registration: stdout.match(/^registration (\w+)\r?$/m)?.[1],
      squatterRead: Number(stdout.match(/^squatter read (\d+)\r?$/m)?.[1])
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
