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
const { after, before, describe, test } = require('node:test')
const { wineWorkers, LOG_SUB_PATH } = require('./wineWorkers')

const repo = path.resolve(__dirname, '..', '..')
const workerExe = process.env.KELO_WORKER_EXE
const winePrefix = process.env.KELO_WINEPREFIX || ''
const symbolizeDump = path.join(repo, 'scripts', 'symbolize-dump')
const stackwalk = path.join(repo, 'node_modules', 'minidump', 'bin', 'linux-x64', 'minidump_stackwalk')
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

// The frame lines of symbolize-dump's stack, by frame number.
function frameLines (stack) {
  const frames = new Map()
  for (const line of stack.split('\n')) {
    const frame = line.match(/^ {0,2}(\d+) {2}/)
    if (frame) frames.set(Number(frame[1]), line)
  }
  return frames
}

// How minidump_stackwalk found each frame of the crashing thread, by number.
function foundBy (dump) {
  const walk = spawnSync(stackwalk, [dump], { encoding: 'utf8' })
  assert.equal(walk.status, 0, walk.stderr)
  const crashed = walk.stdout.split(/\n\n/).find((block) => /^Thread \d+ \(crashed\)/.test(block))
  const found = new Map()
  let frame
  for (const line of crashed.split('\n')) {
    const start = line.match(/^ ?(\d+) {2}/)
    if (start) frame = Number(start[1])
    const how = line.match(/^ +Found by: (.*)$/)
    if (how) found.set(frame, how[1])
  }
  return found
}

// A copy of |dump| whose crash keys hold no process type, as a worker
// started without --type records them. The keys keep their place; the
// bytes freed at the end of their block become nulls.
function withoutProcessType (dump, copy) {
  const bytes = fs.readFileSync(dump)
  const marker = 'kelo-crash-keys\nptype=renderer\n'
  let copies = 0
  for (let at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
    const end = bytes.indexOf(0, at)
    const keys = bytes.subarray(at, end).toString('latin1').replace('ptype=renderer\n', 'ptype=\n')
    bytes.fill(0, at, end)
    bytes.write(keys, at, 'latin1')
    copies++
  }
  assert.ok(copies > 0, 'the dump holds the crash keys')
  fs.writeFileSync(copy, bytes)
}

function symbolize (...args) {
  return spawnSync(symbolizeDump, args, { encoding: 'utf8' })
}

describe('the worker\'s symbols', { skip: !workerExe }, () => {
  // One real crash: the fault is raised in the stand-in CefIntegration.dll,
  // called from the worker's entry; both modules' names come from their
  // DWARF.
  let dump
  let scratch
  before(() => {
    // The first run makes the prefix if need be.
    assert.equal(wine(workerExe, ['--type=utility']).status, 0)
    const localAppData = freshFolder('local app data')
    setLocalAppData(windowsPath(localAppData))
    logFolder = path.join(localAppData, ...LOG_SUB_PATH)
    const dumps = crash(['--type=renderer', '--kelo-standin-fault=access-violation'])
    assert.equal(dumps.length, 1, `one new dump: ${dumps}`)
    dump = dumps[0]
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-symbols-'))
  })
  after(() => {
    if (dump) fs.rmSync(dump, { force: true })
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true })
  })

  test('ship apart: the executable has no DWARF and names its debug file beside it', () => {
    assert.doesNotMatch(sections(workerExe), /\.debug_info/)
    assert.match(sections(workerExe), /\.gnu_debuglink/)
    const debugFile = `${workerExe}.debug`
    assert.match(sections(debugFile), /\.debug_info/)
    assert.equal(debugLink(workerExe), path.basename(debugFile))
  })

  test('a dump reads as a stack that names the faulting function and the worker\'s own', () => {
    const result = symbolize(dump, path.dirname(workerExe))
    assert.equal(result.status, 0, result.stderr)
    const stack = result.stdout
    // What crashed, as the worker recorded it.
    const processId = path.basename(dump).split('_')[0]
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
    // The worker's modules have symbols; the system's, where the stack
    // reaches them, have none here.
    const named = stack.match(/^Symbols for: (.*)$/m)?.[1].split(', ') || []
    const unnamed = stack.match(/^No symbols for: (.*) \(searched /m)?.[1].split(', ') || []
    for (const module of ['KeloMeeting.worker.exe', 'CefIntegration.dll']) {
      assert.ok(named.includes(module) && !unnamed.includes(module), `${module}: ${stack}`)
    }
    if (is64Bit(workerExe)) assert.ok(unnamed.includes('ntdll.dll'), stack)
  })

  test('each frame says how it was found; a frame found by scanning the stack says it is a guess', () => {
    const lines = frameLines(symbolize(dump, path.dirname(workerExe)).stdout)
    const found = foundBy(dump)
    // x64 code keeps no frame pointers: without symbol files the walker
    // scans for the callers of the faulting function. On x86 it may follow
    // the frame pointers instead.
    if (is64Bit(workerExe)) {
      assert.ok([...found.values()].includes('stack scanning'), 'the walker scanned for some frames')
    }
    // The walker's ways that read a frame from what the code or the crash
    // context holds, not from a guess.
    const sure = ['given as instruction pointer in context', 'call frame info', 'previous frame\'s frame pointer']
    for (const [frame, how] of found) {
      const line = lines.get(frame)
      if (how === 'stack scanning') assert.match(line, /\(guess: found by scanning the stack\)$/)
      if (sure.includes(how)) assert.doesNotMatch(line, /guess/)
    }
    assert.match(lines.get(0), /\(from the crash context\)$/)
  })

  test('with no symbols in the folder given, it says so for every module and fails', () => {
    const result = symbolize(dump, scratch)
    assert.equal(result.status, 3, result.stderr)
    assert.match(result.stderr, /WARNING: no symbols for any module of the stack/)
    const unnamed = result.stdout.match(/^No symbols for: (.*) \(searched /m)?.[1].split(', ')
    assert.ok(unnamed.includes('KeloMeeting.worker.exe') && unnamed.includes('CefIntegration.dll'), result.stdout)
    assert.doesNotMatch(result.stdout, /^Symbols for:/m)
  })

  test('a dump without --type reads as the browser process', () => {
    const copy = path.join(scratch, 'browser.dmp')
    withoutProcessType(dump, copy)
    const result = symbolize(copy, path.dirname(workerExe))
    assert.equal(result.status, 0, result.stderr)
    assert.match(result.stdout, /^Process type: browser \(no --type\)$/m)
  })

  test('given a log folder, it reads the newest dump there and says which', () => {
    const folder = path.join(scratch, 'Log')
    fs.mkdirSync(folder)
    // The newer one sorts first by name.
    const older = path.join(folder, '9_9_20261217-120000.0.dmp')
    const newer = path.join(folder, '1_1_20261217-110000.0.dmp')
    fs.copyFileSync(dump, older)
    withoutProcessType(dump, newer)
    const hourAgo = new Date(Date.now() - 3600 * 1000)
    fs.utimesSync(older, hourAgo, hourAgo)
    const result = symbolize(folder, path.dirname(workerExe))
    assert.equal(result.status, 0, result.stderr)
    assert.match(result.stdout, new RegExp(`^Dump: ${newer.replace(/[.\\]/g, '\\$&')} \\(the newest in `, 'm'))
    assert.match(result.stdout, /^Process type: browser \(no --type\)$/m)
  })
})
