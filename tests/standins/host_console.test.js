'use strict'
// The renderer host's console as its users see it: messages told as they
// come (renderer.onConsole) with where page script logged them, the same
// messages kept by the page, and where a page exception was thrown.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')

const URL = 'https://meeting.example/console'

test('console messages are told as they come, placed at the page script that logged them', () => {
  const renderer = new Renderer()
  try {
    const told = []
    renderer.onConsole((page, message) => told.push({ url: page.url, ...message }))
    const page = renderer.openPage({ browserId: 1, url: URL })
    page.eval([
      'function nested () { console.warn("from a function") }',
      'nested()',
      // Code made by eval has no URL: the message is placed at the eval.
      'eval("console.info(\'from eval\')")',
      'setTimeout(console.log, 0, "logged by the timer itself")',
      'setTimeout(function () { throw new TypeError("late") }, 0)'
    ].join('\n'))
    renderer.runTimers()
    const at = (line, column) => ({ url: URL, line, column })
    assert.deepEqual(told, [
      { url: URL, level: 'warn', text: 'from a function', location: at(1, 30) },
      { url: URL, level: 'info', text: 'from eval', location: at(3, 1) },
      // No page script on the stack: nowhere to place it.
      { url: URL, level: 'log', text: 'logged by the timer itself', location: undefined },
      // An uncaught exception: where it was thrown.
      { url: URL, level: 'error', text: 'Uncaught TypeError: late', location: at(5, 26) }
    ])
    // The page keeps the same messages, as it always has.
    assert.deepEqual(page.consoleMessages(), told.map(({ level, text }) => ({ level, text })))
  } finally {
    renderer.close()
  }
})

test('an exception thrown by page.eval says where the page threw it', () => {
  const renderer = new Renderer()
  try {
    const page = renderer.openPage({ browserId: 1, url: URL })
    const cases = [
      ['a reference error', 'let a = 1\n  missing()', 'Uncaught ReferenceError: missing is not defined', 2, 3],
      ['a syntax error', 'let b = ;', 'Uncaught SyntaxError: Unexpected token \';\'', 1, 9],
      ['a thrown value that is no Error', '\n\nthrow 5', 'Uncaught 5', 3, 1],
      // Nothing places code made by eval.
      ['an error in code made by eval', 'eval("\\n(void 0)()")', 'Uncaught TypeError: (void 0) is not a function']
    ]
    for (const [what, source, text, line, column] of cases) {
      assert.throws(() => page.eval(source), (e) => {
        assert.equal(e.message, text, what)
        assert.deepEqual(e.location, line && { url: URL, line, column }, what)
        return true
      })
    }
  } finally {
    renderer.close()
  }
})
