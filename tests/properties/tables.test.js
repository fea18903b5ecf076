'use strict'
// Random sequences of event and render object operations and context
// releases across browsers and pages, against a model of both tables.
// Alone in its file: registration ids are counted per process.
const { test, after } = require('node:test')
const assert = require('node:assert/strict')
const { fc, check, Bench, H, openListeningPage, listen } = require('./support')
const { BridgeModel } = require('./bridgeModel')

const BROWSERS = [1, 2, 3, 12, -1]
// Names and keys that differ in letter case, in the empty string, and in
// unpaired surrogates.
const NAMES = ['e', 'E', '', 'f', '\uD800', '\uDC00']
const KEYS = ['k', 'K', '', 'k2', '\uD800', '\uDBFF']
// Unregister ids: absent, values that stand for 0, and integers whose
// unsigned 32 bits name no registration (-1 is 4294967295); a recent id is
// given as { recent: n }.
const ID_FORMS = [[], [0], [-1], [2 ** 31], [1.5], ['3'], [2 ** 32], [null]]
const PARAMS = [[], [undefined], [{ n: 1, s: 'ü' }], ['text'], [7], [null], [[1, 2]]]

const page = fc.nat(7)
// Mostly the first, so that operations meet each other.
const mostlyFirst = (items) => fc.oneof({ weight: 4, arbitrary: fc.constant(items[0]) }, { weight: 1, arbitrary: fc.constantFrom(...items) })
const name = mostlyFirst(NAMES)
const key = mostlyFirst(KEYS)
const operation = fc.oneof(
  fc.record({ op: fc.constant('open'), browser: fc.constantFrom(...BROWSERS) }),
  fc.record({ op: fc.constant('register'), page, name, tag: fc.constantFrom('a', 'b') }),
  fc.record({ op: fc.constant('unregister'), page, name, id: fc.oneof(fc.constantFrom(...ID_FORMS), fc.nat(4).map((recent) => [{ recent }])) }),
  fc.record({ op: fc.constant('fire'), page, name, param: fc.constantFrom(...PARAMS) }),
  fc.record({ op: fc.constant('message'), browser: fc.constantFrom(...BROWSERS), name, target: fc.constantFrom(0, 0, ...BROWSERS, 7) }),
  fc.record({ op: fc.constant('set'), page, key }),
  fc.record({ op: fc.constant('get'), page, key }),
  fc.record({ op: fc.constant('touch'), page, key }),
  fc.record({ op: fc.constant('releaseObject'), page, key }),
  fc.record({ op: fc.constant('delete'), page, key }),
  fc.record({ op: fc.constant('releasePage'), page, frame: fc.boolean() })
)

// One case's pages, opened on empty tables, and the model of the tables.
class World {
  constructor (renderer, lastId) {
    this.renderer = renderer
    this.model = Object.assign(new BridgeModel(), { lastId })
    this.heard = []
    this.pages = []
    this.opened = 0
    this.values = 0
    this.ids = []
    for (const browser of [1, 3, 3]) this.open(browser)
  }

  open (browserId) {
    const seq = ++this.opened
    const page = openListeningPage(this.renderer, this.heard, browserId, `https://meeting.example/p${seq}`)
    page.seq = seq
    // The first page of a browser with none is its main frame's.
    page.main = !this.hasPage(browserId)
    this.pages.push(page)
  }

  hasPage (browserId) {
    return this.pages.some((page) => page.browserId === browserId)
  }

  pageAt (index) {
    if (this.pages.length === 0) this.open(BROWSERS[index % BROWSERS.length])
    return this.pages[index % this.pages.length]
  }
}

const js = (value) => value === undefined ? 'undefined' : JSON.stringify(value)
const list = (items) => `[${items.map(js).join(', ')}]`
const object = (page, operation, key, rest = '') =>
  page.eval(`keloClient.Meeting.${operation}RenderObject(${JSON.stringify(key)}${rest})`)

// Runs |step| in |world|: answers [what the page got, what the model says].
function perform (world, step) {
  const { model } = world
  const at = () => world.pageAt(step.page)
  switch (step.op) {
    case 'open':
      world.open(step.browser)
      return { answer: null, expected: { result: null, records: [] } }
    case 'register': {
      const p = at()
      const tag = `${p.seq}:${step.tag}`
      const answer = listen(p, step.name, tag)
      const expected = model.register(p, step.name, tag, answer)
      if (!world.ids.includes(expected.result)) world.ids.push(expected.result)
      return { answer, expected }
    }
    case 'unregister': {
      const p = at()
      const id = step.id.map((item) => item && item.recent !== undefined ? world.ids[world.ids.length - 1 - item.recent] : item)
      const answer = p.eval(`keloClient.V8Execute.event('unregisterEvent', ${list([step.name, ...id])})`)
      return { answer, expected: model.unregister(p, [step.name, ...id]) }
    }
    case 'fire': {
      const p = at()
      const answer = p.eval(`keloClient.V8Execute.event('fireEvent', ${list([step.name, ...step.param])})`)
      world.renderer.runTimers()
      const fire = model.pageFire(p, step.name)
      const text = JSON.stringify(step.param[0])
      const args = text === undefined ? [] : [text]
      return { answer, expected: { result: true, records: fire.records }, heard: fire.called.map((r) => ({ tag: r.callback, args })) }
    }
    case 'message': {
      const param = { n: step.target }
      const payload = { eventname: step.name, param }
      if (step.target !== 0) payload.transmitbrowser = step.target
      const answer = world.renderer.sendProcessMessage(step.browser, 'FireEventByJSPass', [payload])
      // CEF delivers through a frame of the browser: one with no page gets nothing.
      if (!world.hasPage(step.browser)) return { answer, expected: { result: false, records: [] } }
      const fire = model.messageFire(step.name, JSON.stringify(param), step.target)
      const received = { result: true, records: [H('INFO', `OnProcessMessageReceived name: FireEventByJSPass, identifier:${step.browser}`), ...fire.records] }
      return { answer, expected: received, heard: fire.called.map((r) => ({ tag: r.callback, args: [param] })) }
    }
    case 'set': {
      const p = at()
      const value = { tag: ++world.values }
      return { answer: object(p, 'set', step.key, `, ${JSON.stringify(value)}`), expected: model.set(p, step.key, value) }
    }
    case 'get':
    case 'releaseObject': {
      const p = at()
      const hold = step.op === 'get'
      const answer = object(p, hold ? 'get' : 'release', step.key)
      const expected = model.fetch(p, step.key, hold)
      return { answer, expected: { ...expected, result: expected.result && { ...expected.result } } }
    }
    case 'touch': {
      // The fetched object is the stored one: a change made through it stays.
      const p = at()
      const answer = p.eval(`(function (v) { if (v) v['by' + ${p.seq}] = true; return v })(keloClient.Meeting.getRenderObject(${JSON.stringify(step.key)}))`)
      const expected = model.fetch(p, step.key, true)
      if (expected.found) expected.result[`by${p.seq}`] = true
      return { answer, expected: { ...expected, result: expected.result && { ...expected.result } } }
    }
    case 'delete': {
      const p = at()
      return { answer: object(p, 'delete', step.key), expected: model.delete(p, step.key) }
    }
    case 'releasePage': {
      const p = at()
      p.release({ frame: step.frame })
      // A main frame's page takes its browser's subframes along, each
      // released before it, in the order they were opened.
      const gone = [...world.pages.filter((q) => p.main && q !== p && q.browserId === p.browserId), p]
      world.pages = world.pages.filter((q) => !gone.includes(q))
      return { answer: null, expected: { result: null, records: gone.flatMap((q) => model.release(q, step.frame)) } }
    }
  }
}

const bench = new Bench()
after(() => bench.close())

test('event and render object operations across pages keep both tables as modelled', () => {
  check(fc.property(fc.array(operation, { minLength: 1, maxLength: 12 }), (steps) => {
    bench.run(() => {
      const world = bench.startCase((renderer, previous) => new World(renderer, previous && previous.model.lastId))
      for (const step of steps) {
        world.heard.length = 0
        const { answer, expected, heard = [] } = perform(world, step)
        assert.deepEqual(answer, expected.result, `answer to ${JSON.stringify(step)}`)
        assert.deepEqual(bench.newRecords(), expected.records, `records of ${JSON.stringify(step)}`)
        assert.deepEqual(world.heard, heard, `callbacks called by ${JSON.stringify(step)}`)
      }
    })
  }))
})
