'use strict'
// Values crossing the renderer host: process message arguments into pages
// (CefValue to V8), page fires between pages (V8 to V8), page results into
// Node, in pages of two browsers.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')

test('a message parameter reaches pages of two browsers with its types', () => {
  const renderer = new Renderer()
  const pages = [3, 5].map((browserId) => {
    const page = renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` })
    page.eval(`var got = []
      keloClient.V8Execute.event('registerEvent', ['ev', function (value) { got.push(value) }])`)
    return page
  })
  const param = {
    int: 5,
    forced: Renderer.double(5),
    wide: 2 ** 31,
    text: 'x',
    none: null,
    flag: true,
    bytes: Buffer.from([1, 2]),
    list: [1, [2, 'y']]
  }
  assert.equal(renderer.sendProcessMessage(3, 'FireEventByJSPass', [{ eventname: 'ev', param }]), true)
  for (const page of pages) {
    assert.deepEqual(page.eval(`got.map(function (v) {
      return [v.int, v.forced, v.wide, v.text, v.none, v.flag,
        v.bytes instanceof ArrayBuffer && Array.from(new Uint8Array(v.bytes)), v.list]
    })`), [[5, 5, 2 ** 31, 'x', null, true, [1, 2], [1, [2, 'y']]]])
  }
  // The worker writes the parameter as JSON, which keeps a double a double.
  const fired = renderer.records().find((r) => r.text.startsWith('FireEvent eventName:ev'))
  assert.match(fired.text, /"forced":5\.0/)
  assert.match(fired.text, /"int":5[,}]/)
  assert.match(fired.text, /"wide":2147483648\.0/)
  renderer.close()
})

test('a message dictionary becomes a plain object of each receiving page', () => {
  const renderer = new Renderer()
  const pages = [1, 2].map((browserId) => {
    const page = renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` })
    page.eval(`var got = []
      keloClient.V8Execute.event('registerEvent', ['ev', function (value) { got.push(value) }])`)
    return page
  })
  const param = { b: 1, 10: 'ten', 2: 'two', ['__proto__']: { inner: true }, list: [{ x: 1 }] }
  renderer.sendProcessMessage(1, 'FireEventByJSPass', [{ eventname: 'ev', param }])
  pages[0].eval('got[0].b = 5; got[0].list[0].x = 5')
  for (const page of pages) {
    assert.deepEqual(page.eval(`(function (v) {
      var own = Object.getOwnPropertyDescriptor(v, '__proto__')
      return [Object.getPrototypeOf(v) === Object.prototype, v instanceof Object,
        Object.getPrototypeOf(v.list[0]) === Object.prototype, Array.isArray(v.list),
        Object.keys(v).slice(0, 2), own.enumerable && own.writable && own.configurable,
        own.value.inner, v.list[0].x]
    })(got[0])`), [true, true, true, true, ['2', '10'], true, true, page === pages[0] ? 5 : 1])
  }
  renderer.close()
})

test('a page fire hands every page its own copy', () => {
  const renderer = new Renderer()
  const pages = [1, 2].map((browserId) => {
    const page = renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` })
    page.eval(`var got = []
      keloClient.V8Execute.event('registerEvent', ['ev', function (value) { got.push([value, this === globalThis]) }])`)
    return page
  })
  pages[0].eval("keloClient.V8Execute.event('fireEvent', ['ev', { nested: { deep: [1] } }])")
  renderer.runTimers()
  for (const page of pages) assert.deepEqual(page.eval('got'), [['{"nested":{"deep":[1]}}', true]])
  renderer.close()
})

test('values that cannot travel in a message are refused', () => {
  const renderer = new Renderer()
  for (const bad of [undefined, () => 1, new Date(0), Symbol('s')]) {
    assert.throws(() => renderer.sendProcessMessage(1, 'Any', [bad]), TypeError)
  }
  renderer.close()
})

// Chromium's IPC carries a message's values nested 200 levels deep at most,
// an argument at level 1: a message with a deeper value cannot be read, and
// never reaches the renderer.
test('message values nested 200 levels deep arrive; a message with a deeper one never does', async (t) => {
  const LEVELS = 200
  const nest = (depth, wrap, core = 'core') => {
    let value = core
    for (let i = 0; i < depth; i++) value = wrap(value)
    return value
  }
  const shapes = { list: (v) => [v], dictionary: (v) => ({ k: v }) }
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/deep' })
  page.eval(`var reached = null
    keloClient.V8Execute.event('registerEvent', ['deep', function (v) {
      var depth = 0
      while (typeof v === 'object' && v !== null) { v = Array.isArray(v) ? v[0] : v.k; depth++ }
      reached = [depth, v]
    }])`)
  // The event dictionary is level 1 and the parameter level 2: the core of
  // a parameter of n lists or dictionaries is at level n + 2.
  const fire = (param) => renderer.sendProcessMessage(1, 'FireEventByJSPass', [{ eventname: 'deep', param }])
  for (const [shape, wrap] of Object.entries(shapes)) {
    await t.test(shape, () => {
      assert.equal(fire(nest(LEVELS - 2, wrap)), true)
      assert.deepEqual(page.eval('reached'), [LEVELS - 2, 'core'])
      // An empty list at level 200 holds nothing deeper.
      assert.equal(fire(nest(LEVELS - 2, wrap, [])), true)
      assert.deepEqual(page.eval('reached'), [LEVELS - 1, undefined])
      const mark = renderer.records().length
      for (const depth of [LEVELS - 1, 60000]) assert.equal(fire(nest(depth, wrap)), false)
      assert.equal(renderer.records().length, mark, 'the worker never saw those messages')
    })
  }
  renderer.close()
})

// Chromium's JSON writer counts every value a level, the parameter itself
// the first, and writes nothing for a value at level 200; a parameter that
// deep is one level deeper in the message than Chromium's IPC carries, so
// the deepest parameter that arrives is written whole.
test('a message parameter is logged as JSON up to the nesting Chromium carries', async (t) => {
  const wrapped = (lists) => {
    let value = 7
    for (let i = 0; i < lists; ++i) value = [value]
    return value
  }
  const cases = [[198, true, '['.repeat(198) + '7' + ']'.repeat(198)], [199, false, null]]
  for (const [lists, arrives, text] of cases) {
    await t.test(`7 inside ${lists} lists`, () => {
      const renderer = new Renderer()
      const page = renderer.openPage({ browserId: 3, url: 'https://meeting.example/3' })
      page.eval("keloClient.V8Execute.event('registerEvent', ['deep', function () {}])")
      const mark = renderer.records().length
      assert.equal(renderer.sendProcessMessage(3, 'FireEventByJSPass', [{ eventname: 'deep', param: wrapped(lists) }]), arrives)
      const texts = renderer.records().slice(mark).map((r) => r.text)
      assert.deepEqual(texts, arrives
        ? ['OnProcessMessageReceived name: FireEventByJSPass, identifier:3', `FireEvent eventName:deep, param:${text}, to nIdentifier:[3, ]`]
        : [])
      renderer.close()
    })
  }
})
