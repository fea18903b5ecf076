'use strict'
// Exceptions that CEF meets while the worker calls a page's function or
// reads a page's value: reported to the page as Blink reports an uncaught
// exception (its error handlers at once, then the console unless they
// handled it), never rethrown into the worker's caller.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { recorded } = require('./handlerRecords')

function openPage (renderer) {
  const page = renderer.openPage({ browserId: 3, url: 'https://meeting.example/a' })
  page.eval('var seen = []')
  return page
}

test("a callback's exception reaches the page's error handlers, then the console unless handled", async (t) => {
  const cases = [
    { name: 'no handler', handlers: '', seen: [], console: ['Uncaught Error: boom'] },
    {
      name: 'onerror answering true',
      handlers: 'onerror = function (message, source, line, column, error) { seen.push([message, error.message]); return true }',
      seen: [['Uncaught Error: boom', 'boom']],
      console: []
    },
    {
      name: 'a listener calling preventDefault',
      handlers: "addEventListener('error', function (event) { seen.push([event.message, event.error.message]); event.preventDefault() })",
      seen: [['Uncaught Error: boom', 'boom']],
      console: []
    },
    {
      name: 'onerror, then a listener, neither handling it',
      handlers: `onerror = function () { seen.push('onerror') }
        addEventListener('error', function () { seen.push('listener') })`,
      seen: ['onerror', 'listener'],
      console: ['Uncaught Error: boom']
    },
    {
      name: 'a listener that throws',
      handlers: "addEventListener('error', function () { throw new Error('listener') })",
      seen: [],
      console: ['Uncaught Error: listener', 'Uncaught Error: boom']
    },
    {
      name: 'a listener removed again',
      handlers: `function listener () { seen.push('listener') }
        addEventListener('error', listener)
        removeEventListener('error', listener)`,
      seen: [],
      console: ['Uncaught Error: boom']
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      const renderer = new Renderer()
      const page = openPage(renderer)
      page.eval(`${c.handlers}
        keloClient.V8Execute.event('registerEvent', ['x', function () { throw new Error('boom') }])
        keloClient.V8Execute.event('registerEvent', ['x', function () { seen.push('next') }])`)
      const log = recorded(renderer, () =>
        renderer.sendProcessMessage(3, 'FireEventByJSPass', [{ eventname: 'x', param: 1 }]))
      assert.deepEqual(page.eval('seen'), [...c.seen, 'next'])
      assert.deepEqual(page.consoleMessages(), c.console.map((text) => ({ level: 'error', text })))
      assert.deepEqual(log.at(-1), ['INFO', 'FireEvent eventName:x, param:1, to nIdentifier:[3, 3, ]'])
      renderer.close()
    })
  }
})

test('a getter that the worker reads reports its exception to the page and the call answers false', () => {
  const renderer = new Renderer()
  const page = openPage(renderer)
  page.eval('onerror = function (message) { seen.push(message); return true }')
  const log = recorded(renderer, () => {
    assert.deepEqual(page.eval(`var list = ['x', function () {}]
      Object.defineProperty(list, 0, { get: function () { throw new Error('getter') } })
      ;[keloClient.V8Execute.event('registerEvent', list), seen]`), [false, ['Uncaught Error: getter']])
  })
  assert.deepEqual(log, [
    ['ERROR', 'registerEvent, Invalid function parameters arguments, registerEvent, arguments size:3']
  ])
  assert.deepEqual(page.consoleMessages(), [])
  renderer.close()
})

test("a timer's exception is reported to its page as well", () => {
  const renderer = new Renderer()
  const page = openPage(renderer)
  page.eval(`onerror = function (message) { seen.push(message) }
    setTimeout(function () { throw new Error('late') })`)
  renderer.runTimers()
  assert.deepEqual(page.eval("[seen, typeof keloReportException]"), [['Uncaught Error: late'], 'undefined'])
  assert.deepEqual(page.consoleMessages(), [{ level: 'error', text: 'Uncaught Error: late' }])
  renderer.close()
})
