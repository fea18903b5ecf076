'use strict'
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { recordsSince } = require('./handlerRecords')

const MODULE = 'Tovrin4CEF.RenderObject'

// One renderer with a page for each browser id, in the order given.
function openBrowsers (...browserIds) {
  const renderer = new Renderer()
  const pages = browserIds.map((browserId) =>
    renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` }))
  return { renderer, pages }
}

// Runs |source| in |page|; undefined comes back as the text 'undefined' so
// that it cannot pass for an absent answer.
function run (page, source) {
  return page.eval(`(function (r) { return r === undefined ? 'undefined' : r })(${source})`)
}

// keloClient.Meeting.<operation>RenderObject(key, ...) in |page|.
function store (page, operation, key, valueSource) {
  const rest = valueSource === undefined ? '' : `, ${valueSource}`
  return run(page, `keloClient.Meeting.${operation}RenderObject(${JSON.stringify(key)}${rest})`)
}

test('a set under a taken key replaces the entry with a new owner and no holders', () => {
  const { renderer, pages: [one, two, three] } = openBrowsers(1, 2, 3)
  store(one, 'set', 'k', '{ from: 1 }')
  store(one, 'get', 'k')

  const mark = renderer.records().length
  assert.equal(store(two, 'set', 'k', '{ from: 2 }'), true)
  assert.deepEqual(recordsSince(renderer, mark), [
    ['ERROR', 'do.it RenderObject is exist, it is created by: 1'],
    ['INFO', 'do.it RenderObject set object identifier:2, key:k']
  ], 'the old owner is named before the new record is set')

  assert.equal(store(one, 'delete', 'k'), false, 'browser 1 owns it no longer')
  assert.deepEqual(store(three, 'get', 'k'), { from: 2 })
  store(three, 'release', 'k')
  assert.equal(store(two, 'delete', 'k'), true, "browser 1's fetch of the old value does not block")
  renderer.close()
})

test('holders block the delete until each has released the value', async (t) => {
  await t.test('two fetches and one release free the fetching browser', () => {
    const { renderer, pages: [one, two] } = openBrowsers(1, 2)
    store(one, 'set', 'k', '{ n: 1 }')
    const mark = renderer.records().length
    store(two, 'get', 'k')
    store(two, 'get', 'k')
    assert.deepEqual(store(two, 'release', 'k'), { n: 1 }, 'release answers the value')
    assert.deepEqual(recordsSince(renderer, mark), [
      ['INFO', 'do.it RenderObject GetRenderObject identifier:2, key:k'],
      ['INFO', 'do.it RenderObject GetRenderObject identifier:2, key:k'],
      ['INFO', 'do.it RenderObject ReleaseRenderObject identifier:2, key:k']
    ])
    assert.equal(store(one, 'delete', 'k'), true)
    renderer.close()
  })

  await t.test("the owner's own fetch blocks its delete", () => {
    const { renderer, pages: [one] } = openBrowsers(1)
    store(one, 'set', 'k', '1')
    store(one, 'get', 'k')
    let mark = renderer.records().length
    assert.equal(store(one, 'delete', 'k'), false)
    assert.deepEqual(recordsSince(renderer, mark), [
      ['ERROR', 'do.it RenderObject DeleteRenderObject:k is not can delete, ref browsers:1']
    ])
    store(one, 'release', 'k')
    mark = renderer.records().length
    assert.equal(store(one, 'delete', 'k'), true)
    assert.deepEqual(recordsSince(renderer, mark), [
      ['INFO', 'do.it RenderObject DeleteRenderObject:k']
    ])
    assert.equal(store(one, 'get', 'k'), 'undefined', 'the entry is gone')
    renderer.close()
  })

  await t.test('holders are listed ascending, without separator', () => {
    const { renderer, pages: [one, twelve, three] } = openBrowsers(1, 12, 3)
    store(one, 'set', 'k', '1')
    store(twelve, 'get', 'k')
    store(three, 'get', 'k')
    const mark = renderer.records().length
    assert.equal(store(one, 'delete', 'k'), false)
    assert.deepEqual(recordsSince(renderer, mark), [
      ['ERROR', 'do.it RenderObject DeleteRenderObject:k is not can delete, ref browsers:312']
    ])
    renderer.close()
  })

  await t.test('a release by a browser that never fetched changes nothing', () => {
    const { renderer, pages: [one, two, five] } = openBrowsers(1, 2, 5)
    store(one, 'set', 'k', '{ n: 1 }')
    store(two, 'get', 'k')
    assert.deepEqual(store(five, 'release', 'k'), { n: 1 })
    const mark = renderer.records().length
    assert.equal(store(one, 'delete', 'k'), false)
    assert.deepEqual(recordsSince(renderer, mark), [
      ['ERROR', 'do.it RenderObject DeleteRenderObject:k is not can delete, ref browsers:2']
    ])
    renderer.close()
  })
})

test('a delete by another browser than the owner is refused and the value stays', () => {
  const { renderer, pages: [one, two] } = openBrowsers(1, 2)
  store(one, 'set', 'k', '{ n: 1 }')
  const mark = renderer.records().length
  assert.equal(store(two, 'delete', 'k'), false)
  assert.deepEqual(recordsSince(renderer, mark), [
    ['ERROR', 'do.it RenderObject DeleteRenderObject:k owner:1, call:2']
  ])
  assert.deepEqual(store(two, 'get', 'k'), { n: 1 })
  renderer.close()
})

test('an absent key gives undefined to get and release and false to delete', async (t) => {
  const { renderer, pages: [page] } = openBrowsers(5)
  const cases = [
    {
      operation: 'get',
      result: 'undefined',
      text: 'do.it RenderObject GetRenderObject identifier:5, key:none is not found'
    },
    {
      operation: 'release',
      result: 'undefined',
      text: 'do.it RenderObject ReleaseRenderObject identifier:5, key:none is not found'
    },
    {
      operation: 'delete',
      result: false,
      text: 'do.it RenderObject DeleteRenderObject : none is not found'
    }
  ]
  for (const c of cases) {
    await t.test(c.operation, () => {
      const mark = renderer.records().length
      assert.equal(store(page, c.operation, 'none'), c.result)
      assert.deepEqual(recordsSince(renderer, mark), [['ERROR', c.text]])
    })
  }
  renderer.close()
})

test('keys are compared as exact UTF-16 text', () => {
  const { renderer, pages: [page] } = openBrowsers(1)
  const keys = [
    'Key', 'key', '',
    '\ud83d\ude00', // one character outside the basic plane...
    '\ud83d\ude01', // ...and the next, which differs in its low surrogate only
    '\ud83d', // its first surrogate alone
    '\ud800', // an unpaired surrogate...
    '\ufffd' // ...and the replacement character it is logged as
  ]
  const mark = renderer.records().length
  keys.forEach((key, i) => store(page, 'set', key, String(i)))
  assert.deepEqual(recordsSince(renderer, mark).filter(([level]) => level === 'ERROR'), [],
    'no key took the place of another')
  assert.deepEqual(keys.map((key) => store(page, 'get', key)), keys.map((key, i) => i))
  assert.deepEqual(
    recordsSince(renderer, mark).slice(0, keys.length).map(([, text]) => text),
    ['Key', 'key', '', '\ud83d\ude00', '\ud83d\ude01', '\ufffd', '\ufffd', '\ufffd'].map((key) =>
      `do.it RenderObject set object identifier:1, key:${key}`),
    'keys are logged as UTF-8')
  renderer.close()
})

test('pages share the stored value itself, never a copy', () => {
  const { renderer, pages: [one, two] } = openBrowsers(1, 2)
  one.eval(`var shared = { n: 1 }
    var calls = 0
    keloClient.Meeting.setRenderObject('object', shared)
    keloClient.Meeting.setRenderObject('function', function () { return ++calls })`)

  two.eval(`var fetched = keloClient.Meeting.getRenderObject('object')
    fetched.n = 2
    fetched.added = 'by two'
    keloClient.Meeting.getRenderObject('function')()`)
  assert.deepEqual(one.eval('shared'), { n: 2, added: 'by two' })
  assert.equal(one.eval('calls'), 1, "the function runs in the storing page's closure")
  assert.equal(one.eval("keloClient.Meeting.getRenderObject('object') === shared"), true)
  renderer.close()
})

// A stored function runs in the storing page's context, so what it stores
// belongs to that page's browser, whichever page called it.
test("a value stored by another page's function belongs to that page's browser", () => {
  const { renderer, pages: [three, five] } = openBrowsers(3, 5)
  three.eval("keloClient.Meeting.setRenderObject('maker', function () { return keloClient.Meeting.setRenderObject('made', 1) })")
  const mark = renderer.records().length
  assert.equal(five.eval("keloClient.Meeting.getRenderObject('maker')()"), true)
  assert.deepEqual(recordsSince(renderer, mark), [
    ['INFO', 'do.it RenderObject GetRenderObject identifier:5, key:maker'],
    ['INFO', 'do.it RenderObject set object identifier:3, key:made']
  ])
  assert.equal(store(five, 'delete', 'made'), false)
  // It goes with the storing page's context, not the calling page's.
  five.release()
  assert.equal(store(three, 'delete', 'made'), true)
  renderer.close()
})

// CEF wraps a Date as a date value, so every get makes a new Date of the same
// time; a BigInt or a Symbol wraps as no valid value and comes back undefined.
test('dates are stored as their time, BigInts and Symbols as nothing', () => {
  const { renderer, pages: [one, two] } = openBrowsers(1, 2)
  one.eval(`var when = new Date(1700000000123)
    keloClient.Meeting.setRenderObject('date', when)
    keloClient.Meeting.setRenderObject('bigint', 5n)
    keloClient.Meeting.setRenderObject('symbol', Symbol('s'))`)
  assert.deepEqual(two.eval(`var a = keloClient.Meeting.getRenderObject('date')
    var b = keloClient.Meeting.getRenderObject('date')
    ;[a instanceof Date, a.getTime(), a === b, b.getTime()]`), [true, 1700000000123, false, 1700000000123])
  assert.equal(one.eval("keloClient.Meeting.getRenderObject('date') === when"), false)
  assert.equal(store(two, 'get', 'bigint'), 'undefined')
  assert.equal(store(two, 'get', 'symbol'), 'undefined')
  renderer.close()
})

test('a set whose list holds only the key stores undefined', () => {
  const { renderer, pages: [page] } = openBrowsers(1)
  assert.equal(run(page, "keloClient.V8Execute.renderObject('setRenderObject', ['k'])"), true)
  const mark = renderer.records().length
  assert.equal(store(page, 'get', 'k'), 'undefined')
  assert.deepEqual(recordsSince(renderer, mark), [
    ['INFO', 'do.it RenderObject GetRenderObject identifier:1, key:k']
  ], 'the key is found')
  renderer.close()
})

test('calls of the wrong shape answer false and leave the store unchanged', async (t) => {
  const { renderer, pages: [owner] } = openBrowsers(1)
  store(owner, 'set', 'k', '{ kept: true }')
  const invalid = (fn, size) =>
    `${fn}, Invalid function parameters arguments, ${fn}, arguments size:${size}`
  const cases = [
    {
      name: 'no function name',
      native: [MODULE],
      text: 'ExecuteRenderObject, Invalid function parameters arguments size:1'
    },
    {
      name: 'a number as function name',
      native: [MODULE, 7, ['k']],
      text: 'ExecuteRenderObject, Invalid function parameters arguments size:3'
    },
    {
      name: 'a function name in lower case',
      native: [MODULE, 'setrenderobject', ['k', 2]],
      text: 'ExecuteRenderObject, Invalid function parameters arguments, setrenderobject, arguments size:3'
    },
    {
      name: 'an unknown function name',
      native: [MODULE, 'getRenderObjects', ['k']],
      text: 'ExecuteRenderObject, Invalid function parameters arguments, getRenderObjects, arguments size:3'
    },
    {
      // Its low byte is an 'e': the name is compared unit for unit.
      name: 'a function name that differs outside ASCII only',
      native: [MODULE, 'getRenderObj\u0165ct', ['k']],
      text: 'ExecuteRenderObject, Invalid function parameters arguments, getRenderObj\u0165ct, arguments size:3'
    },
    {
      name: 'no parameter list',
      native: [MODULE, 'getRenderObject'],
      text: invalid('getRenderObject', 2)
    },
    {
      name: 'a fourth native argument',
      native: [MODULE, 'setRenderObject', ['k', 2], 'extra'],
      text: invalid('setRenderObject', 4)
    },
    {
      name: 'a parameter list that is not an array',
      native: [MODULE, 'deleteRenderObject', 'k'],
      text: invalid('deleteRenderObject', 3)
    },
    {
      name: 'an array-like object as parameter list',
      native: [MODULE, 'setRenderObject', { 0: 'k', 1: 2, length: 2 }],
      text: invalid('setRenderObject', 3)
    },
    {
      name: 'an empty parameter list',
      native: [MODULE, 'releaseRenderObject', []],
      text: invalid('releaseRenderObject', 3)
    },
    {
      name: 'a number as key',
      native: [MODULE, 'getRenderObject', [7]],
      text: invalid('getRenderObject', 3)
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      const mark = renderer.records().length
      assert.equal(owner.callNative('KeloV8Execute', ...c.native), false)
      assert.deepEqual(recordsSince(renderer, mark), [['ERROR', c.text]])
    })
  }

  assert.deepEqual(store(owner, 'get', 'k'), { kept: true })
  store(owner, 'release', 'k')
  assert.equal(store(owner, 'delete', 'k'), true, 'no refused call left a holder')
  renderer.close()
})
