'use strict'
// The argument checks of every operation read list elements, which runs page
// getters. A getter can release its own page or leave its frame without a
// browser after Execute checked both: the operation must then refuse the
// call, not use what went away.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')

let nameCount = 0
const uniqueName = () => `KeloGonePage.${process.pid}.${++nameCount}`

// How page code takes its page away, and the refusal an operation then
// writes. Under CEF a released context may stay current without a browser;
// and the values of a released page are invalid, so the argument checks
// after the getter may refuse the call first.
const goAways = [
  {
    name: 'the getter releases its own page',
    goAway: (page) => page.release(),
    refusal: (operation) => new RegExp(`^(${operation}, (CefV8Context|CefBrowser) is nullptr|` +
      '\\w+, Invalid function parameters arguments, .*)$'),
    servedMayRefuse: true
  },
  {
    name: 'the getter leaves its frame without a browser',
    goAway: (page) => testing.detachBrowser(page),
    refusal: (operation) => new RegExp(`^${operation}, CefBrowser is nullptr$`),
    servedMayRefuse: false
  }
]

// Each operation with the list it is called with; the getter sits on element
// |at|. |refusedBy| names the refusing operation. The Zuvo list's name is
// that of an event the peer made.
const operations = [
  { module: 'Tovrin4CEF.Event', func: 'registerEvent', list: ['gone', () => {}], at: 1, refusedBy: 'RegisterEvent' },
  { module: 'Tovrin4CEF.Event', func: 'registerEvent', list: ['gone', () => {}], at: 0, refusedBy: 'RegisterEvent' },
  { module: 'Tovrin4CEF.Event', func: 'unregisterEvent', list: ['kept', 0], at: 1, refusedBy: 'UnregisterEvent' },
  { module: 'Tovrin4CEF.Event', func: 'fireEvent', list: ['kept', 'text'], at: 1, refusedBy: 'FireEvent' },
  { module: 'Tovrin4CEF.RenderObject', func: 'setRenderObject', list: ['gone', {}], at: 1, refusedBy: 'SetRenderObject' },
  { module: 'Tovrin4CEF.RenderObject', func: 'getRenderObject', list: ['kept'], at: 0, refusedBy: 'GetRenderObject' },
  { module: 'Tovrin4CEF.RenderObject', func: 'releaseRenderObject', list: ['kept'], at: 0, refusedBy: 'ReleaseRenderObject' },
  { module: 'Tovrin4CEF.RenderObject', func: 'deleteRenderObject', list: ['kept'], at: 0, refusedBy: 'DeleteRenderObject' },
  // These two use neither the page nor its browser: they serve the call.
  { module: 'Tovrin4CEF.Logger', func: 'info', list: ['still written'], at: 0, served: true },
  { module: 'Tovrin4CEF.Zuvo', func: 'fireEventToZuvo', list: [null], at: 0, served: true }
]

// |list| with element |at| behind a getter that runs |goAway| first.
function hostileList (list, at, goAway) {
  const hostile = [...list]
  Object.defineProperty(hostile, at, { get: () => { goAway(); return list[at] } })
  return hostile
}

test('an operation whose page went away during its argument checks answers false', async (t) => {
  for (const way of goAways) {
    for (const op of operations) {
      await t.test(`${way.name}: ${op.func}, getter on element ${op.at}`, () => {
        const renderer = new Renderer()
        const peerName = uniqueName()
        const peer = renderer.peerEvent(peerName)
        const list = op.module === 'Tovrin4CEF.Zuvo' ? [peerName] : op.list
        const page = renderer.openPage({ browserId: 3, url: 'https://meeting.example/hostile' })
        const other = renderer.openPage({ browserId: 4, url: 'https://meeting.example/other' })
        other.eval(`keloClient.V8Execute.event('registerEvent', ['kept', function () {}])
          keloClient.Meeting.setRenderObject('kept', { from: 4 })`)

        const mark = renderer.records().length
        const answer = page.callNative('KeloV8Execute', op.module, op.func,
          hostileList(list, op.at, () => way.goAway(page)))
        const records = renderer.records().slice(mark)
          .filter((r) => r.level === 'ERROR').map((r) => [r.level, r.text])
        if (op.served && (answer === true || !way.servedMayRefuse)) {
          assert.equal(answer, true)
          assert.deepEqual(records, [])
        } else {
          assert.equal(answer, false)
          assert.equal(records.length, 1, JSON.stringify(records))
          assert.match(records[0][1], way.refusal(op.refusedBy || ''))
          // Nothing was stored for the page that went away, nothing taken.
          assert.equal(other.eval("keloClient.Meeting.getRenderObject('gone') === undefined"), true)
          assert.deepEqual(other.eval("keloClient.Meeting.getRenderObject('kept')"), { from: 4 })
        }
        peer.close()
        renderer.close()
      })
    }
  }
})
