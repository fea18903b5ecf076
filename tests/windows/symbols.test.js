// The worker's symbols: the executable ships without them, its debug file
// beside it holds them, and scripts/symbolize-dump turns the dump of a real
// crash of KeloMeeting.worker.exe under wine into what crashed and a stack
// that names the faulting function and its source file. The dump is taken from the log
// folder, whatever process wrote it and however it is named.
//
// Run by CTest of the win32 and win64 builds, which set KELO_WORKER_EXE,
// KELO_WINE_RUN and KELO_WINEPREFIX (as for worker_exe.test.js). The test
// points the user's local application-data folder at a fresh folder itself,
// whatever an earlier test left in the prefix.

'use strict'

const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const { before, describe, test } = require('node:test')
const { wineWorkers, LOG_SUB_PATH } = require('./wineWorkers')

const repo = path.resolve(__dirname, '..', '..')
const workerExe = process.env.KELO_WORKER_EXE
const winePrefix = process.env.KELO_WINEPREFIX || ''
const symbolizeDump = path.join(repo, 'scripts', 'symbolize-dump')
const { wine, windowsPath, setLocalAppData, freshFolder } = wineWorkers({
  wineRun: process.env.KELO_WINE_RUN,
  prefix: winePrefix,
  root: path.join(winePrefix, 'drive_c', 'kelo-worker-symbols-test'),
  workerExe
})

const is64Bit = (exe) => {
  const image = fs.readFileSync(exe)
  return image.readUInt16LE(image.readUInt32LE(0x3c) + 24) === 0x20b
}
const objdump = (exe) => is64Bit(exe) ? 'x86_64-w64-mingw32-objdump' : 'i686-w64-mingw32-objdump'

// The worker's log folder: in a local application-data folder of the
// test's own, set in the prefix before the first crash.
let logFolder

function dumpsIn (folder) {
  return fs.existsSync(folder)
    ? fs.readdirSync(folder).filter((f) => f.endsWith('.dmp')).map((f) => path.join(folder, f))
    : []
}

// Runs the worker with |args|; answers the dumps that appeared meanwhile.
function crash (args) {
  const before = new Set(dumpsIn(logFolder))
  wine(workerExe, args)
  return dumpsIn(logFolder).filter((dump) => !before.has(dump))
}

function sections (exe) {
  const result = spawnSync(objdump(exe), ['-h', exe], { encoding: 'utf8' })
  assert.equal(result.status, 0, result.stderr)
  return result.stdout
}

// The file name that the executable's .gnu_debuglink holds.
function debugLink (exe) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-debuglink-'))
  const out = path.join(folder, 'link')
  try {
    const objcopy = objdump(exe).replace(/objdump$/, 'objcopy')
    const result = spawnSync(objcopy, [`--dump-section=.gnu_debuglink=${out}`, exe,
      path.join(folder, 'copy')], { encoding: 'utf8' })
    assert.equal(result.status, 0, result.stderr)
    const link = fs.readFileSync(out)
    return link.subarray(0, link.indexOf(0)).toString('utf8')
  } finally {
    fs.rmSync(folder, { recursive: true, force: true })
  }
}

describe('the worker\'s symbols', { skip: !workerExe }, () => {
  before(() => {
    // The first run makes the prefix if need be.
    assert.equal(wine(workerExe, ['--type=utility']).status, 0)
    const localAppData = freshFolder('local app data')
    setLocalAppData(windowsPath(localAppData))
    logFolder = path.join(localAppData, ...LOG_SUB_PATH)
  })

  test('ship apart: the executable has no DWARF and names its debug file beside it', () => {
    assert.doesNotMatch(sections(workerExe), /\.debug_info/)
    assert.match(sections(workerExe), /\.gnu_debuglink/)
    const debugFile = `${workerExe}.debug`
    assert.match(sections(debugFile), /\.debug_info/)
    assert.equal(debugLink(workerExe), path.basename(debugFile))
  })

  test('a dump reads as a stack that names the faulting function and the worker\'s own', () => {
    // The fault is raised in the stand-in CefIntegration.dll, called from the
    // worker's entry; both modules' names come from their DWARF.
    const dumps = crash(['--type=renderer', '--kelo-standin-fault=access-violation'])
    assert.equal(dumps.length, 1, `one new dump: ${dumps}`)
    try {
      const result = spawnSync(symbolizeDump, [dumps[0], path.dirname(workerExe)],
        { encoding: 'utf8' })
      assert.equal(result.status, 0, result.stderr)
      const stack = result.stdout
      // What crashed, as the worker recorded it.
      const processId = path.basename(dumps[0]).split('_')[0]
      assert.match(stack, /^Process type: renderer$/m)
      assert.match(stack, /^Worker version: \d+\.\d+\.\d+\.\d+$/m)
      assert.match(stack, /^CEF version: \d+\.\d+\.\d+\+\S+\+chromium-90\.0\.4430\.\d+$/m)
      assert.match(stack, new RegExp(`^Log file: .*\\\\Log\\\\worker\\.${processId}\\.log$`, 'm'))
      assert.match(stack, /^Crash reason: EXCEPTION_ACCESS_VIOLATION_WRITE$/m)
      const frames = stack.split('\n').filter((line) => /^ {0,2}\d+ {2}/.test(line))
      assert.match(frames[0], /^ {2}0 {2}CefIntegration\.dll!WriteToInvalidAddress +\S*platform\/standin\/windows\/StandinFault\.cpp:\d+ /, stack)
      // 32-bit: the symbol table's stdcall name, wWinMain@16.
      assert.ok(frames.some((frame) =>
        /^ *\d+ {2}KeloMeeting\.worker\.exe!wWinMain(@16)? +\S*src\/worker\/WorkerMain\.cpp:\d+ /.test(frame)),
      stack)
    } finally {
      fs.rmSync(dumps[0])
    }
  })
})
