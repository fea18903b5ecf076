'use strict'
// The CEF stand-in's V8 API as a CefV8Handler sees it, through the test-only
// probe extension (platform/CefIntegration/host/testing/probe_handler.h).
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')

function probeRenderer () {
  const renderer = new Renderer({ scriptResource: false })
  testing.installProbe(renderer)
  return renderer
}

// CEF types a number when it wraps it: int32 is INT, else uint32 is UINT,
// else DOUBLE; IsInt and IsUInt both answer for INT and UINT.
test('number type tests follow CEF: IsInt and IsUInt both mean an INT or a UINT', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  const cases = [
    // source, int, uint, double, GetIntValue, GetUIntValue
    ['3', true, true, true, 3, 3],
    ['3.0', true, true, true, 3, 3],
    ['-1', true, true, true, -1, 4294967295],
    ['1.5', false, false, true, 0, 0],
    ['"3"', false, false, false, 0, 0],
    ['4294967296', false, false, true, 0, 0],
    ['2147483648', true, true, true, -2147483648, 2147483648],
    ['4294967295', true, true, true, -1, 4294967295],
    ['-2147483648', true, true, true, -2147483648, 2147483648],
    ['-0', false, false, true, 0, 0],
    ['NaN', false, false, true, 0, 0]
  ]
  for (const [source, ...expected] of cases) {
    const d = page.eval(`keloProbe('describe', ${source})`)
    assert.deepEqual([d.int, d.uint, d.double, d.intValue, d.uintValue], expected, source)
  }
  renderer.close()
})

test('access of the wrong type answers empty values', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  const text = page.eval("keloProbe('describe', 'abc')")
  assert.deepEqual([text.string, text.stringValue, text.arrayLength, text.keys, text.value3, text.intValue],
    [true, 'abc', 0, [], null, 0])
  const list = page.eval("keloProbe('describe', [1, 2, 3, 'd'])")
  assert.deepEqual([list.array, list.object, list.arrayLength, list.value3, list.stringValue],
    [true, true, 4, 'd', ''])
  const fn = page.eval("keloProbe('describe', function named () {})")
  assert.deepEqual([fn.function, fn.functionName, fn.doubleValue], [true, 'named', 0])
  renderer.close()
})

test('identity, receiver and values kept beyond the call', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  assert.deepEqual(page.eval(`var o = {}, p = {}
    ;[keloProbe('same', o, o), keloProbe('same', o, p), keloProbe('same', 'x', 'x'),
      keloProbe.call(o, 'receiver') === o, keloProbe('receiver') === this]`),
  [true, false, true, true, true])
  // An argument the handler holds outlives the call that passed it.
  page.eval("keloProbe('keep', { n: [1, 2] })")
  assert.deepEqual(page.eval("keloProbe('kept')"), { n: [1, 2] })
  renderer.close()
})

test('ExecuteFunctionWithContext contains exceptions and uses the receiver', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  assert.deepEqual(page.eval(`var recv = {}
    ;[keloProbe('call', function (x) { throw new Error('no ' + x) }, null, 5),
      keloProbe('call', function (x) { return [this === recv, x] }, recv, 5),
      keloProbe('call', function () { return this === globalThis }, null)]`), [
    { result: null, threw: true, message: 'Uncaught Error: no 5' },
    { result: [true, 5], threw: false },
    { result: true, threw: false }
  ])
  assert.equal(page.eval("try { keloProbe('throw', 'refused') } catch (e) { e.message }"), 'refused')
  assert.equal(page.eval("keloProbe('makeFunction')(1, 2)"), 'made:2')
  renderer.close()
})

test('current and entered contexts', () => {
  const renderer = probeRenderer()
  const first = renderer.openPage({ browserId: 3, url: 'https://meeting.example/first' })
  const second = renderer.openPage({ browserId: 3, url: 'https://meeting.example/second' })
  assert.deepEqual(second.eval("keloProbe('context')"), {
    inContext: true,
    hasCurrent: true,
    valid: true,
    currentIsSame: true,
    currentIsNew: true,
    browserId: 3,
    frameIsMain: false,
    frameUrl: 'https://meeting.example/second',
    frameContextIsSame: true,
    mainFrameIsFrame: false,
    globalIsReceiver: true
  })
  second.eval("keloProbe('remember')")
  assert.deepEqual(first.eval("keloProbe('enterRemembered')"), {
    entered: true,
    currentIsRemembered: true,
    enteredIsRemembered: true,
    inContext: true,
    exited: true,
    currentIsCallerAfterExit: true,
    exitAgain: false
  })
  second.release()
  assert.deepEqual(first.eval("keloProbe('enterRemembered')"), { entered: false })
  assert.deepEqual(renderer.executeOutsideContext('keloProbe', ['context']),
    { inContext: false, hasCurrent: false })
  renderer.close()
})

// CEF calls OnContextReleased with script forbidden: no context can be
// entered or hands out its global, browser or frame, and no function runs.
test('while script is forbidden, contexts refuse and functions do not run', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  assert.deepEqual(page.eval(`var ran = false
    ;[keloProbe('whileScriptForbidden', function () { ran = true }), ran]`), [{
    entered: false, global: false, browser: false, frame: false, called: false, browserAfter: true
  }, false])
  renderer.close()
})

// What the probe reports of a valid context that Chromium knows no frame for.
const FRAMELESS_CONTEXT = {
  inContext: true,
  hasCurrent: true,
  valid: true,
  currentIsSame: true,
  currentIsNew: true,
  browser: false,
  frame: false
}

// CEF makes a new valid context object for script of a released page that
// still runs; Chromium finds no frame for it, so it has no browser either.
test('script of a page released while it runs still calls its handler, without browser or frame', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  page.expose('releaseSelf', () => page.release())
  assert.deepEqual(page.eval(`keloProbe('remember')
    releaseSelf()
    ;[keloProbe('context'), keloProbe('enterRemembered')]`), [FRAMELESS_CONTEXT, { entered: false }])
  renderer.close()
})

test('renderers dispatch to their own handlers and keep their own pages', () => {
  const probed = probeRenderer()
  const plain = new Renderer({ scriptResource: false })
  const a = probed.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  const b = plain.openPage({ browserId: 2, url: 'https://meeting.example/b' })
  assert.equal(a.eval('typeof keloProbe'), 'function')
  assert.equal(b.eval('typeof keloProbe'), 'undefined')
  a.eval('var n = 1')
  assert.equal(b.eval('typeof n'), 'undefined')
  a.eval("console.log('from a')")
  assert.deepEqual([a.consoleMessages(), b.consoleMessages()], [[{ level: 'log', text: 'from a' }], []])
  probed.close()
  plain.close()
})

// CEF's own v8_unittest (mode V8_EXTENSION) checks that a native function
// the extension's script calls while it loads reaches Execute. The context
// is then valid, but Chromium knows no frame for it yet.
test("an extension's native calls while its page's context is made reach the handler", () => {
  const renderer = new Renderer({ scriptResource: false })
  testing.installProbe(renderer, "keloProbe('keep', keloProbe('context')); keloProbe('remember')")
  const page = renderer.openPage({ browserId: 2, url: 'https://meeting.example/loading' })
  assert.deepEqual(page.eval("keloProbe('kept')"), FRAMELESS_CONTEXT)
  // The context remembered while loading is the page's own, now placed.
  assert.equal(page.eval("keloProbe('enterRemembered').enteredIsRemembered"), true)
  assert.equal(page.eval("keloProbe('context').frameUrl"), 'https://meeting.example/loading')
  renderer.close()
})

// Chromium keeps one microtask queue for all the windows of a renderer and
// performs it when the outermost script ends, whichever page that was.
test("a job that page A's function queues, called from page B's script, runs when B's script ends", () => {
  const renderer = probeRenderer()
  const a = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  const b = renderer.openPage({ browserId: 2, url: 'https://meeting.example/b' })
  a.eval(`var log = []
    keloProbe('keep', function (tag) { Promise.resolve(tag).then(function (t) { log.push(t) }) })`)
  assert.deepEqual(b.eval(`var seen = []
    keloProbe('call', keloProbe('kept'), null, 'from b')
    keloProbe('call', function () { seen.push('nested call ended') }, null)
    seen`), ['nested call ended'])
  assert.deepEqual(a.eval('log'), ['from b'], 'the job ran before page A ran script again')
  renderer.close()
})

// Blink's script runner refuses a function call of the embedder when 44
// levels are open, a script run (page script, CefV8Context::Eval) only when
// more are: script runs nest one deeper. The RangeError reaches the page's
// handlers.
test('embedder calls and script runs nested past Blink\'s limit throw a RangeError into the page', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/deep' })
  // page.eval the outermost run, then 43 calls nest; the 44th is refused.
  assert.deepEqual(page.eval(`var runs = 0, errors = []
    onerror = function (message) { errors.push(message) }
    function dive () { runs++; keloProbe('call', dive, null) }
    dive()
    ;[runs, errors]`), [44, ['Uncaught RangeError: Maximum call stack size exceeded.']])
  // page.eval, then 44 runs of CefV8Context::Eval nest; the 45th is refused.
  assert.deepEqual(page.eval(`var evalRuns = 0, refused = null
    function evalDive () {
      evalRuns++
      var answer = keloProbe('eval', 'evalDive()')
      if (answer.threw && refused === null) refused = answer.message
    }
    evalDive()
    ;[evalRuns, refused]`), [45, 'Uncaught RangeError: Maximum call stack size exceeded.'])
  let evals = 0
  page.expose('evalAgain', () => { evals++; page.eval('evalAgain()') })
  assert.throws(() => page.eval('evalAgain()'), /RangeError: Maximum call stack size exceeded\./)
  assert.equal(evals, 45)
  renderer.close()
})

// CEF's CefV8Context::Enter opens a microtask scope that the matching last
// Exit closes: it is one level toward Blink's limit, and the jobs queued
// meanwhile run at that Exit, not when the script inside ends.
test('an entered context is a level of nesting whose jobs run at its Exit', () => {
  const renderer = probeRenderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/entered' })
  page.eval(`var runs = 0, jobs = []
    function dive () { runs++; keloProbe('call', dive, null) }`)
  const seen = []
  assert.equal(testing.whileEntered(page, () => {
    seen.push(page.eval("Promise.resolve().then(function () { jobs.push('job') }); dive(); runs"))
    seen.push(page.eval('jobs.length'))
  }, () => seen.push(page.eval('jobs.length'))), true)
  assert.deepEqual(seen, [43, 0, 1])
  renderer.close()
})

// CEF calls OnContextCreated with the new context entered, in a microtask
// scope of its own: a job queued there runs when it returns.
test('OnContextCreated runs in the new context, in a microtask scope of its own', () => {
  const renderer = new Renderer()
  testing.probeContextCreated(renderer)
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/created' })
  assert.deepEqual(page.eval('[keloContextCreated, jobRan]'), [
    { inContext: true, currentIsNew: true, enteredIsNew: true, jobRanAfterEval: false }, true])
  renderer.close()
})
