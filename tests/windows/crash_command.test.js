// scripts/crash as a developer meets it: one run against this build, with
// the default fault, under wine. It must print its log folder, say that the
// dump is being written, print the worker's full crash status in
// hexadecimal, the dump's path, and the dump read as a stack with the
// worker's own frames named.
//
// Run by CTest of the win32 and win64 builds, which set KELO_CRASH_ARCH (the
// build's preset) and KELO_BUILD_DIR (the build folder).

'use strict'

const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const path = require('node:path')
const { test } = require('node:test')

const repo = path.resolve(__dirname, '..', '..')
const arch = process.env.KELO_CRASH_ARCH
const buildDir = process.env.KELO_BUILD_DIR
// Bounds a run that hangs; a crash and its dump take about a minute.
const RUN_TIMEOUT_MS = 600000

test('scripts/crash crashes a renderer worker and shows its status, dump and stack', { skip: !arch }, () => {
  const run = spawnSync(path.join(repo, 'scripts', 'crash'), ['--arch', arch, '--build', buildDir],
    { encoding: 'utf8', timeout: RUN_TIMEOUT_MS })
  const output = `${run.stdout}${run.stderr}`
  assert.equal(run.error, undefined, output)
  assert.equal(run.status, 0, output)
  const logFolder = run.stdout.match(/^crash: log folder: (.*)\/$/m)?.[1]
  assert.ok(logFolder, output)
  try {
    const lines = run.stdout.split('\n')
    const writing = lines.findIndex((line) => /^crash: a dump appeared .*its dump is being written/.test(line))
    const ended = lines.findIndex((line) =>
      /^crash: the worker \(process \d+\) ended after \d+ s with status 0xC0000005 \(STATUS_ACCESS_VIOLATION\)$/.test(line))
    assert.ok(writing >= 0 && ended > writing, `the wait is said to be the dump, then the status:\n${output}`)
    const processId = lines[ended].match(/process (\d+)/)[1]

    const dump = run.stdout.match(/^crash: dump: (.*)$/m)?.[1]
    assert.ok(dump && fs.existsSync(dump), `the dump's path: ${output}`)
    assert.equal(path.dirname(dump), logFolder)
    assert.match(path.basename(dump), new RegExp(`^${processId}_\\d+_\\d{8}-\\d{6}\\.\\d+\\.dmp$`))

    assert.match(run.stdout, /^Process type: renderer$/m)
    assert.match(run.stdout, /^ {2}0 {2}CefIntegration\.dll!WriteToInvalidAddress +\S*StandinFault\.cpp:\d+ /m)
    // 32-bit: the symbol table's stdcall name, wWinMain@16.
    assert.match(run.stdout, /^ *\d+ {2}KeloMeeting\.worker\.exe!wWinMain(@16)? +\S*src\/worker\/WorkerMain\.cpp:\d+ /m)
  } finally {
    // The run's own local application-data folder.
    fs.rmSync(path.resolve(logFolder, '..', '..', '..'), { recursive: true, force: true })
  }
})
