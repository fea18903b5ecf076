'use strict'
// The README's "Try your page" run (scripts/try-page): what a page author
// sees of a page, JavaScript or TypeScript, in the order it happened.
const { describe, it, before, after } = require('node:test')
const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')

const tryPage = path.join(__dirname, '..', '..', 'scripts', 'try-page')

// The screen's lines of |kinds| (the first word of a line: log, console.*,
// uncaught, call), as [kind, text]; the rest is the run's own talk.
function run (file) {
  const result = spawnSync(process.execPath, [tryPage, file], { encoding: 'utf8' })
  const lines = result.stdout.split('\n').filter((line) => /^(log|console\.\w+|uncaught|call) /.test(line))
    .map((line) => {
      const [, kind, text] = /^(\S+)\s+(.*)$/.exec(line)
      return [kind, text]
    })
  return { ...result, lines }
}

describe('try your page', () => {
  let folder
  const page = (name, text) => {
    const file = path.join(folder, name)
    fs.writeFileSync(file, text)
    return file
  }
  before(() => { folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-try-page-')) })
  after(() => fs.rmSync(folder, { recursive: true, force: true }))

  it('shows console output, records and uncaught exceptions in order, at the page\'s lines, and runs to the end', () => {
    const file = page('meeting.js', [
      "console.log('joining', 2)",
      "keloClient.V8Execute.logger('info', ['before the throw'])",
      "keloClient.V8Execute.event('registerEvent', ['joined', function () {",
      "  console.warn('listener runs')",
      '  notDefinedInListener()',
      '}])',
      "keloClient.V8Execute.event('fireEvent', ['joined'])",
      "Tovrin4CEF.Logger.info('via Tovrin4CEF')",
      "const loop = {}; loop.self = loop; keloClient.V8Execute.event('fireEvent', ['cyclic', loop])",
      'notDefinedAtTop()',
      "console.log('never')"
    ].join('\n') + '\n')
    const { status, lines, stdout } = run(file)
    assert.equal(status, 0, stdout)
    const at = (line, column) => `(${file}:${line}:${column})`
    assert.deepEqual(lines, [
      ['log', 'INFO      MeetingV8Handler::OnWebKitInitialized'],
      ['console.log', `joining 2  ${at(1, 9)}`],
      ['log', 'INFO      before the throw'],
      ['log', 'INFO      RegisterEvent eventName:joined, g_registerId:1, from nIdentifier:1'],
      ['console.info', `via Tovrin4CEF  ${at(8, 19)}`],
      // Logged by the extension script: placed at the page's call.
      ['console.error', `fireEvent JSON.stringify error cyclic  ${at(9, 57)}`],
      ['uncaught', `Uncaught ReferenceError: notDefinedAtTop is not defined  ${at(10, 1)}`],
      // The timers run after the throw: the listener's exception, where it was thrown.
      ['console.warn', `listener runs  ${at(4, 11)}`],
      ['console.error', `Uncaught ReferenceError: notDefinedInListener is not defined  ${at(5, 3)}`],
      ['log', 'INFO      FireEvent eventName:joined, from nIdentifier:1, to:[1, ]'],
      ['log', 'ERROR     do.it callback OnContextReleased key:joined, nIdentifier:1'],
      ['log', 'INFO      OnContextReleased identifier:1, url:https://meeting.example/meeting.js']
    ])
  })

  it('runs a TypeScript page, placing its output at the TypeScript lines', () => {
    const file = page('seats.ts', [
      'interface Seat {',
      '  name: string',
      '}',
      "const seat: Seat = { name: 'Ada' }",
      'function fail (why: string): never {',
      '  throw new Error(why)',
      '}',
      'console.log(`seat ${seat.name}`)',
      "keloClient.V8Execute.logger('warning', [seat.name])",
      "fail('no room')"
    ].join('\n') + '\n')
    const { status, lines, stdout } = run(file)
    assert.equal(status, 0, stdout)
    assert.deepEqual(lines.slice(1, -1), [
      ['console.log', `seat Ada  (${file}:8:9)`],
      ['log', 'WARNING   Ada'],
      ['uncaught', `Uncaught Error: no room  (${file}:6:3)`]
    ])
  })

  it('stops running timers that keep queueing themselves, says so, and still releases the page', () => {
    const { status, stdout } = run(page('ticking.js', 'let ticks = 0\nfunction tick () { ticks++; setTimeout(tick, 0) }\ntick()\n'))
    assert.equal(status, 0, stdout)
    assert.match(stdout, /timers still queued after \d+ rounds[^]*the page is released\nlog INFO +OnContextReleased/)
  })

  it('answers --help without running a page', () => {
    const result = spawnSync(process.execPath, [tryPage, '--help'], { encoding: 'utf8' })
    assert.equal(result.status, 0)
    assert.match(result.stdout, /^usage: scripts\/try-page PAGE\n/)
    assert.doesNotMatch(result.stdout, /^try-page: /m)
  })

  it('stops at a TypeScript page that does not compile, naming its line', () => {
    const { status, stdout, stderr } = run(page('broken.ts', 'const ok = 1\nlet x: = 2\n'))
    assert.equal(status, 1)
    assert.equal(stdout, '')
    assert.match(stderr, /broken\.ts\(2,8\): error TS\d+/)
  })

  it('shows a refused call\'s arguments after the worker\'s record, and what the declarations say of it', () => {
    const file = page('refused.js', [
      "keloClient.V8Execute.logger('info', ['a', 3])",
      // Answered false without a refusal: no call line.
      "keloClient.Meeting.deleteRenderObject('absent')",
      "keloClient.V8Execute.event('registerEvent', ['joined', 'not a function'])",
      "keloClient.V8Execute.logger('info', [[['nested'], 2]])"
    ].join('\n') + '\n')
    const { status, lines, stdout } = run(file)
    assert.equal(status, 0, stdout)
    assert.deepEqual(lines.slice(1, 6), [
      ['log', 'ERROR     ExecuteLog, Invalid function parameters arguments, info, arguments size:3'],
      ['call', 'keloClient.V8Execute.logger("info", ["a", 3])  (why: at the end of the run)'],
      ['log', 'ERROR     do.it RenderObject DeleteRenderObject : absent is not found'],
      ['log', 'ERROR     registerEvent, Invalid function parameters arguments, registerEvent, arguments size:3'],
      ['call', 'keloClient.V8Execute.event("registerEvent", ["joined", "not a function"])  (why: at the end of the run)']
    ])
    const why = stdout.slice(stdout.indexOf('try-page: why'))
    assert.match(why, /logger\("info", \["a", 3\]\)\n.*'readonly \["a", 3\]' is not assignable to parameter of type 'readonly \[text: string\]'/)
    // Only the overload of the call's own function name.
    assert.match(why, /event\("registerEvent", .*\n.*Overload 1 of 3, '\(funcName: "registerEvent"[^]*Type 'string' is not assignable to type 'EventListener'/)
    assert.doesNotMatch(why, /"unregisterEvent"/)
    // Arrays are described to their third level, whichever argument holds them.
    assert.match(stdout, /^call +keloClient\.V8Execute\.logger\("info", \[\[\["nested"\], 2\]\]\)/m)
  })
})
