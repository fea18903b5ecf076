'use strict'
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')

// Two pages in two browsers that hand the worker's handler values to hold:
// event callbacks with their receivers, and render objects, one of them
// fetched by the other browser.
function openHoldingPages (renderer) {
  const pages = [1, 2].map((browserId) =>
    renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` }))
  for (const [i, page] of pages.entries()) {
    page.eval(`var shared = { from: ${i} }
      keloClient.V8Execute.event('registerEvent', ['changed', function () {}])
      keloClient.V8Execute.event('registerEvent', ['closing', function () { closeRenderer() }])
      keloClient.Meeting.setRenderObject('object${i}', shared)`)
  }
  assert.deepEqual(pages[1].eval("keloClient.Meeting.getRenderObject('object0')"), { from: 0 })
  return pages
}

test('closing a renderer releases every value and context its handler held', async (t) => {
  const cases = [
    // A watch shows that its reference was the handler's last one.
    { name: 'closed from Node', watch: true, close: (renderer) => renderer.close() },
    {
      // The handler's last holders let go while its Execute runs: it must
      // outlive the call (a watch would keep it alive; ASan runs this too).
      name: 'closed by a page callback during a delivery',
      watch: false,
      close: (renderer, pages) => {
        assert.equal(pages[0].eval("keloClient.V8Execute.event('fireEvent', ['closing', {}])"), true)
        renderer.runTimers()
      }
    },
    {
      name: 'closed by a page callback during a FireEventByJSPass delivery',
      watch: false,
      close: (renderer) => {
        assert.equal(renderer.sendProcessMessage(1, 'FireEventByJSPass',
          [{ eventname: 'closing', param: null }]), true)
      }
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      const before = testing.liveV8Wrappers()
      const renderer = new Renderer()
      const handler = c.watch && testing.watchHandler(renderer, 'KeloV8Execute')
      const pages = openHoldingPages(renderer)
      for (const page of pages) page.expose('closeRenderer', () => renderer.close())
      const holding = testing.liveV8Wrappers()
      // A context object per page for the host, and those of the handler.
      assert.ok(holding.contexts > before.contexts + pages.length, `${holding.contexts} contexts held`)
      assert.ok(holding.values > before.values, `${holding.values} values held`)
      c.close(renderer, pages)
      if (handler) assert.equal(handler.release(), true, 'the watch held the last reference')
      assert.deepEqual(testing.liveV8Wrappers(), before)
      assert.throws(() => pages[0].eval('1'), /the page's renderer is closed/)
    })
  }
})

test('HasOneRef and HasAtLeastOneRef tell whether other holders remain', () => {
  const renderer = new Renderer()
  const handler = testing.watchHandler(renderer, 'KeloV8Execute')
  // The integration library and the extension hold it beside the watch.
  assert.deepEqual(handler.refs(), { one: false, atLeastOne: true })
  renderer.close()
  assert.deepEqual(handler.refs(), { one: true, atLeastOne: true })
  assert.equal(handler.release(), true)
})
