// Runs a program under wine until it ends, however long that takes, as
// long as the runs of its prefix make progress: a process of the prefix
// ends or starts, a file under the watched folder (dumps, logs) grows or
// appears, or a run writes output. Once nothing has moved for the bound,
// the run's process group is ended, and the failure says what the prefix
// was doing: the processes that still ran, what the folder held, the last
// output.
//
// Used by wineWorkers.js, asynchronously, and as a program of its own for
// its runs that the tests wait for synchronously:
//   node progressBound.js '<JSON: { program, args, errorsFile, watch }>'
// runs the program in its own environment and prints the outcome as JSON:
// status, signal, stdout (base64), ended (null, or the account of the end).

'use strict'

const { spawn } = require('node:child_process')
const fs = require('node:fs')
const path = require('node:path')

// How often the prefix is looked at.
const LOOK_EVERY_MS = 1000
// How much of a run's output the failure shows.
const LAST_OUTPUT_LINES = 20

// The processes whose environment names |prefix|: wine's own and the
// programs that run in it. Their process ids and command lines.
function processesOf (prefix) {
  const processes = []
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const environment = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0')
      if (!environment.includes(`WINEPREFIX=${prefix}`)) continue
      const commandLine = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')
      processes.push({ pid, commandLine: commandLine.split('\0').join(' ').trim() })
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return processes
}

// The files that the processes' standard output and error go to: wine-run
// keeps them in files until the program has ended.
function outputFilesOf (processes) {
  const files = new Set()
  for (const { pid } of processes) {
    for (const fd of [1, 2]) {
      try {
        const file = fs.readlinkSync(`/proc/${pid}/fd/${fd}`)
        if (file.startsWith('/') && fs.statSync(file).isFile()) files.add(file)
      } catch {
        // ended meanwhile
      }
    }
  }
  return [...files].sort()
}

// Every file under |folder| with its size, by path relative to it.
function filesUnder (folder) {
  const files = []
  const walk = (relative) => {
    let entries
    try {
      entries = fs.readdirSync(path.join(folder, relative), { withFileTypes: true })
    } catch {
      return // gone meanwhile
    }
    for (const entry of entries) {
      const name = path.join(relative, entry.name)
      if (entry.isDirectory()) {
        walk(name)
        continue
      }
      try {
        files.push({ name, size: fs.statSync(path.join(folder, name)).size })
      } catch {
        // gone meanwhile
      }
    }
  }
  walk('')
  return files.sort((a, b) => a.name.localeCompare(b.name))
}

const sizeOf = (file) => {
  try {
    return fs.statSync(file).size
  } catch {
    return 0
  }
}

// What the prefix is doing now, for telling progress from none.
function look ({ prefix, folder }) {
  const processes = processesOf(prefix)
  const outputs = outputFilesOf(processes).map((file) => ({ file, size: sizeOf(file) }))
  return { processes, files: filesUnder(folder), outputs }
}

const fingerprint = ({ processes, files, outputs }) => JSON.stringify([
  processes.map(({ pid }) => pid), files, outputs
])

function lastLines (file) {
  try {
    return fs.readFileSync(file, 'utf8').trimEnd().split('\n').slice(-LAST_OUTPUT_LINES).join('\n')
  } catch {
    return '(gone)'
  }
}

// The failure's account of what the prefix was doing at |seen|.
function account (seen, stdout, boundMs) {
  const lines = [`no progress for ${boundMs / 1000} s (no process ended, no file grew, no output)`,
    'processes still running:',
    ...seen.processes.map(({ pid, commandLine }) => `  ${pid} ${commandLine}`),
    `files under ${seen.folder}:`,
    ...seen.files.map(({ name, size }) => `  ${name} (${size} bytes)`)]
  for (const { file } of seen.outputs) {
    const last = lastLines(file)
    if (last) lines.push(`last output in ${file}:`, last)
  }
  const ownOutput = stdout.toString('utf8').trimEnd().split('\n').slice(-LAST_OUTPUT_LINES).join('\n')
  if (ownOutput) lines.push('last standard output of the run:', ownOutput)
  return lines.join('\n')
}

// Runs |program| with |args| and |env|, its standard error going to the
// file descriptor |errors|, until it ends or the prefix has made no
// progress for |watch.boundMs| (|watch|: prefix, folder, boundMs).
// Resolves with the status,
// signal, standard output and, for a run that was ended, the account of
// what it was doing.
function runWithProgressBound (program, args, { env, errors, watch }) {
  return new Promise((resolve, reject) => {
    // A group of its own, so that all of it can be ended: wine-run, the
    // wine loader and the processes that the program starts.
    const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', errors], detached: true })
    const stdout = []
    let lastFingerprint = null
    let lastProgress = Date.now()
    let ended = null
    const watcher = setInterval(() => {
      const seen = { ...look(watch), folder: watch.folder }
      const now = fingerprint(seen)
      if (now !== lastFingerprint) {
        lastFingerprint = now
        lastProgress = Date.now()
      } else if (!ended && Date.now() - lastProgress >= watch.boundMs) {
        ended = account(seen, Buffer.concat(stdout), watch.boundMs)
        try {
          process.kill(-child.pid, 'SIGKILL')
        } catch {
          // ended meanwhile
        }
      }
    }, LOOK_EVERY_MS)
    child.stdout.on('data', (data) => {
      stdout.push(data)
      lastProgress = Date.now()
    })
    child.on('error', (error) => {
      clearInterval(watcher)
      reject(error)
    })
    child.on('close', (status, signal) => {
      clearInterval(watcher)
      resolve({ status, signal, stdout: Buffer.concat(stdout), ended })
    })
  })
}

module.exports = { runWithProgressBound }

if (require.main === module) {
  const { program, args, errorsFile, watch } = JSON.parse(process.argv[2])
  const errors = fs.openSync(errorsFile, 'a')
  runWithProgressBound(program, args, { env: process.env, errors, watch }).then((run) => {
    fs.closeSync(errors)
    process.stdout.write(JSON.stringify({ ...run, stdout: run.stdout.toString('base64') }))
  }, (error) => {
    process.stderr.write(`${program} did not run: ${error.message}\n`)
    process.exit(1)
  })
}
