'use strict'
// Random native calls of every module whose parameter lists hold getters
// that, while the operation checks its arguments, release pages (their own
// or another), leave a frame without a browser, or deliver a message. Every
// call returns; an operation of the event bus or the store whose own page or
// browser went away answers false with one refusal; and the tables stay
// sound: a page opened afterwards is served as usual.
const { test, after } = require('node:test')
const assert = require('node:assert/strict')
const { fc, check, Bench, openListeningPage, listen } = require('./support')
const { testing } = require('../../platform/CefIntegration/host')

// The operations, each with the list it is called with; |usesPage| marks
// those that use the calling page (and so refuse when it went away).
const OPERATIONS = [
  { module: 'Tovrin4CEF.Event', func: 'registerEvent', list: (w) => ['ev', w.callback], usesPage: true },
  { module: 'Tovrin4CEF.Event', func: 'unregisterEvent', list: () => ['ev'], usesPage: true },
  { module: 'Tovrin4CEF.Event', func: 'unregisterEvent', list: (w) => ['ev', w.lastId], usesPage: true },
  { module: 'Tovrin4CEF.Event', func: 'fireEvent', list: () => ['ev', '{"n":1}'], usesPage: true },
  { module: 'Tovrin4CEF.RenderObject', func: 'setRenderObject', list: () => ['k', { n: 1 }], usesPage: true },
  { module: 'Tovrin4CEF.RenderObject', func: 'getRenderObject', list: () => ['k'], usesPage: true },
  { module: 'Tovrin4CEF.RenderObject', func: 'releaseRenderObject', list: () => ['k'], usesPage: true },
  { module: 'Tovrin4CEF.RenderObject', func: 'deleteRenderObject', list: () => ['k'], usesPage: true },
  { module: 'Tovrin4CEF.Logger', func: 'info', list: () => ['text'], usesPage: false },
  { module: 'Tovrin4CEF.Zuvo', func: 'fireEventToZuvo', list: () => ['KeloPageGone.none'], usesPage: false }
]

// What a getter does before it answers the element.
const ACTIONS = ['releaseSelf', 'detachSelf', 'releaseOther', 'detachOther', 'message', 'none']

// The refusal of a call whose page went away: by the operation, or by the
// argument checks when the page's values went with it.
const REFUSAL = /^(\w+, (CefV8Context|CefBrowser) is nullptr|\w+, Invalid function parameters arguments, .*)$/

const call = fc.record({
  caller: fc.nat(3),
  operation: fc.nat(OPERATIONS.length - 1),
  getters: fc.array(fc.record({ at: fc.nat(1), action: fc.constantFrom(...ACTIONS), other: fc.nat(3) }),
    { maxLength: 2 })
})

// One case's pages: browsers 1, 2 and 2, each with a registration and a
// stored value, so that every operation finds something to act on.
class World {
  constructor (renderer) {
    this.renderer = renderer
    this.heard = []
    this.all = [1, 2, 2].map((browserId, i) =>
      openListeningPage(renderer, this.heard, browserId, `https://meeting.example/gone${i}`))
    this.gone = new Set()
    for (const page of this.all) {
      this.lastId = listen(page, 'ev', 'ev')
      page.eval("keloClient.Meeting.setRenderObject('k', { n: 0 })")
    }
    this.callback = () => {}
  }

  // The pages the bench releases when the case is over.
  get pages () {
    return this.all.filter((page) => !page.released)
  }

  live (index) {
    const pages = this.all.filter((page) => !page.released && !this.gone.has(page))
    return pages.length === 0 ? null : pages[index % pages.length]
  }

  act (action, caller, other) {
    const target = action.endsWith('Self') ? caller : this.all[other % this.all.length]
    if (action === 'message') {
      this.renderer.sendProcessMessage(1, 'FireEventByJSPass', [{ eventname: 'ev', param: null }])
    } else if (action.startsWith('release') && !target.released) {
      target.release()
      // The first page of a browser is its main frame's: its subframes go
      // with it.
      const main = this.all.find((page) => page.browserId === target.browserId) === target
      for (const page of this.all) {
        if (page === target || (main && page.browserId === target.browserId)) page.released = true
      }
    } else if (action.startsWith('detach') && !target.released) {
      testing.detachBrowser(target)
      this.gone.add(target)
    }
  }
}

// |list| with each getter's element behind a getter that acts first.
function hostileList (world, caller, list, getters) {
  const hostile = [...list]
  for (const { at, action, other } of getters) {
    if (at >= list.length) continue
    Object.defineProperty(hostile, at, {
      get: () => { world.act(action, caller, other); return list[at] },
      configurable: true
    })
  }
  return hostile
}

const bench = new Bench()
after(() => bench.close())

test('pages that go away in the middle of native calls of every module never crash the renderer', () => {
  check(fc.property(fc.array(call, { minLength: 1, maxLength: 6 }), (calls) => {
    bench.run(() => {
      const world = bench.startCase((renderer) => new World(renderer))
      for (const { caller: index, operation, getters } of calls) {
        const caller = world.live(index)
        if (!caller) break
        const op = OPERATIONS[operation]
        bench.newRecords()
        const answer = caller.callNative('KeloV8Execute', op.module, op.func,
          hostileList(world, caller, op.list(world), getters))
        const selfGone = caller.released || world.gone.has(caller)
        if (op.usesPage && selfGone) {
          assert.equal(answer, false, `${op.func} answered for a page that went away`)
          const refusals = bench.newRecords().filter(([level, text]) => level === 'ERROR' && REFUSAL.test(text))
          assert.equal(refusals.length, 1, JSON.stringify(refusals))
        }
      }
      // The tables stay sound: a new page is served as usual.
      const fresh = openListeningPage(world.renderer, world.heard, 9, 'https://meeting.example/fresh')
      world.all.push(fresh)
      world.heard.length = 0
      assert.equal(typeof listen(fresh, 'fresh', 'fresh'), 'number')
      assert.equal(world.renderer.sendProcessMessage(9, 'FireEventByJSPass', [{ eventname: 'fresh', param: 1 }]), true)
      assert.deepEqual(world.heard, [{ tag: 'fresh', args: [1] }])
      assert.equal(fresh.eval("keloClient.Meeting.setRenderObject('fresh', 5)"), true)
      assert.equal(fresh.eval("keloClient.Meeting.getRenderObject('fresh')"), 5)
    })
  }))
})
