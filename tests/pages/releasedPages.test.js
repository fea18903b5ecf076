'use strict'
// What a released page leaves behind, as CEF releases a context: its script
// that another page still holds keeps calling the worker, which refuses for
// want of a browser; its V8 context is freed once nothing refers to it; and
// a context released after its browser went gets no OnContextReleased, so
// the worker keeps its registration and skips it.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')
const { gc } = require('../shared/collector')
const { recorded } = require('./handlerRecords')

function openPage (renderer, browserId, name) {
  return renderer.openPage({ browserId, url: `https://meeting.example/${name}` })
}

// Page a stores an object whose method calls a's own bridge; page b fetches
// it and keeps it.
function sharedApi () {
  const renderer = new Renderer()
  const a = openPage(renderer, 4, 'a')
  const b = openPage(renderer, 5, 'b')
  a.eval(`keloClient.Meeting.setRenderObject('api', {
    log: function (text) { return keloClient.V8Execute.logger('info', [text]) }
  })`)
  b.eval("var api = keloClient.Meeting.getRenderObject('api')")
  return { renderer, a, b }
}

test("a released page's native call made from another page reaches the worker, which refuses it", () => {
  const { renderer, a, b } = sharedApi()
  assert.equal(b.eval("api.log('before')"), true)
  a.release()
  assert.deepEqual(recorded(renderer, () => assert.equal(b.eval("api.log('after')"), false)), [
    ['ERROR', 'CefBrowser is nullptr, name:KeloV8Execute, module:Tovrin4CEF.Logger'],
    ['ERROR', 'arguments[1]:info']
  ])
  renderer.close()
})

test("a released page's context lives while another page refers to it, then is freed", () => {
  gc()
  const before = testing.livePageContexts()
  const { renderer, a, b } = sharedApi()
  a.release()
  gc()
  assert.equal(testing.livePageContexts(), before + 2, "b's reference keeps a's context")
  b.eval('api = null')
  gc()
  assert.equal(testing.livePageContexts(), before + 1, "only b's context is left")
  renderer.close()
  gc()
  assert.equal(testing.livePageContexts(), before)
})

test('a context released after its browser went gets no clean-up; fires skip its registration', async (t) => {
  const renderer = new Renderer()
  const gone = openPage(renderer, 4, 'gone')
  const firing = openPage(renderer, 5, 'firing')
  gone.eval(`var calls = 0
    keloClient.V8Execute.event('registerEvent', ['x', function () { ++calls }])
    keloClient.Meeting.setRenderObject('k', { from: 'gone' })`)
  assert.deepEqual(recorded(renderer, () => gone.release({ browser: false })), [])

  // Its context can no longer be entered: with a parameter the registration
  // is skipped; without one the worker calls through CEF, which refuses.
  const cases = [
    ['a page fire with a parameter', () => firing.eval("keloClient.V8Execute.event('fireEvent', ['x', 1])"),
      ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[]']],
    ['a page fire without one', () => firing.eval("keloClient.V8Execute.event('fireEvent', ['x'])"),
      ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[4, ]']],
    ['a message fire', () => renderer.sendProcessMessage(5, 'FireEventByJSPass', [{ eventname: 'x', param: 1 }]),
      ['ERROR', 'FireEvent can not find eventName:x, param:1']]
  ]
  for (const [name, fire, record] of cases) {
    await t.test(name, () => {
      const log = recorded(renderer, () => { fire(); renderer.runTimers() })
      assert.deepEqual(log.at(-1), record)
    })
  }
  // The stored value stays, but its page is gone: a get finds no value.
  assert.equal(firing.eval("typeof keloClient.Meeting.getRenderObject('k')"), 'undefined')
  renderer.close()
})
