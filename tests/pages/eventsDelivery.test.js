'use strict'
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')
const { recorded, openListeningPage, listen, fire } = require('./eventPages')

test('a page fire reaches every page of the process in registration order', () => {
  const renderer = new Renderer()
  const heard = []
  const first = openListeningPage(renderer, heard, { browserId: 3, tag: 'first' })
  const second = openListeningPage(renderer, heard, { browserId: 3, tag: 'second' })
  const firing = openListeningPage(renderer, heard, { browserId: 5, tag: 'firing' })
  for (const page of [first, second, firing]) listen(page, 'news', 'news')

  const log = recorded(renderer, () => fire(renderer, firing, "['news', { a: 1, b: ['x'] }]"))
  const text = '{"a":1,"b":["x"]}'
  assert.deepEqual(heard, ['first', 'second', 'firing'].map((page) =>
    ({ page, tag: 'news', args: [text], self: true })))
  assert.deepEqual(log, [['INFO', 'FireEvent eventName:news, from nIdentifier:5, to:[3, 3, 5, ]']])
  renderer.close()
})

test('a fire without a parameter calls every callback without an argument', async (t) => {
  const renderer = new Renderer()
  const heard = []
  const page = openListeningPage(renderer, heard, { browserId: 3, tag: 'a' })
  listen(page, 'bare', 'one')
  listen(page, 'bare', 'two')
  for (const list of ["['bare']", "['bare', undefined]", "['bare', function () {}]"]) {
    await t.test(list, () => {
      heard.length = 0
      fire(renderer, page, list)
      assert.deepEqual(heard.map((h) => h.args), [[], []])
    })
  }
  // The native function takes a text parameter only; the script always
  // gives one.
  for (const param of [5, true, null, { a: 1 }]) {
    await t.test(`native call with ${JSON.stringify(param)}`, () => {
      heard.length = 0
      assert.equal(page.callNative('KeloV8Execute', 'Tovrin4CEF.Event', 'fireEvent', ['bare', param]), true)
      assert.deepEqual(heard.map((h) => h.args), [[], []])
    })
  }
  renderer.close()
})

test('a fire of a name never registered writes one line and calls nothing', () => {
  const renderer = new Renderer()
  const heard = []
  const page = openListeningPage(renderer, heard, { browserId: 3, tag: 'a' })
  listen(page, 'Ghost', 'other case')
  assert.deepEqual(recorded(renderer, () => fire(renderer, page, "['ghost', 1]")),
    [['ERROR', 'FireEvent can not find eventName:ghost']])
  assert.deepEqual(heard, [])
  renderer.close()
})

test('a callback that throws does not stop the delivery', () => {
  const renderer = new Renderer()
  const heard = []
  const page = openListeningPage(renderer, heard, { browserId: 3, tag: 'a' })
  listen(page, 'boom', 'before')
  listen(page, 'boom', 'thrower', "function () { throw new Error('boom') }")
  listen(page, 'boom', 'after')
  const log = recorded(renderer, () => fire(renderer, page, "['boom', 'x']"))
  assert.deepEqual(heard.map((h) => h.tag), ['before', 'thrower', 'after'])
  assert.deepEqual(log, [['INFO', 'FireEvent eventName:boom, from nIdentifier:3, to:[3, 3, 3, ]']])
  renderer.close()
})

test('FireEventByJSPass honours an integer target browser only', async (t) => {
  const renderer = new Renderer()
  const heard = []
  const three = openListeningPage(renderer, heard, { browserId: 3, tag: 'three' })
  const seven = openListeningPage(renderer, heard, { browserId: 7, tag: 'seven' })
  listen(three, 'm', 'm')
  listen(seven, 'm', 'm')
  const everyone = ['INFO', 'FireEvent eventName:m, param:{"k":1}, to nIdentifier:[3, 7, ]']
  const cases = [
    { name: 'target 7', target: 7, pages: ['seven'], line: ['INFO', 'FireEvent eventName:m, param:{"k":1}, to nIdentifier:7'] },
    { name: 'target 0', target: 0, pages: ['three', 'seven'], line: everyone },
    { name: 'no target', pages: ['three', 'seven'], line: everyone },
    { name: 'target as string', target: '7', pages: ['three', 'seven'], line: everyone },
    { name: 'target as double', target: Renderer.double(7), pages: ['three', 'seven'], line: everyone },
    { name: 'target without registrations', target: 9, pages: [], line: ['ERROR', 'FireEvent can not find eventName:m, param:{"k":1}'] }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      heard.length = 0
      const message = { eventname: 'm', param: { k: 1 } }
      if ('target' in c) message.transmitbrowser = c.target
      const log = recorded(renderer, () => {
        assert.equal(renderer.sendProcessMessage(3, 'FireEventByJSPass', [message]), true)
      })
      assert.deepEqual(log, [['INFO', 'OnProcessMessageReceived name: FireEventByJSPass, identifier:3'], c.line])
      assert.deepEqual(heard.map((h) => h.page), c.pages)
      assert.ok(heard.every((h) => h.self))
    })
  }
  renderer.close()
})

test('FireEventByJSPass hands its parameter over converted and logs it as JSON', async (t) => {
  const renderer = new Renderer()
  const heard = []
  const page = openListeningPage(renderer, heard, { browserId: 3, tag: 'a' })
  listen(page, 'p', 'p')
  const cases = [
    { param: null, args: [null], text: 'null' },
    { param: true, args: [true], text: 'true' },
    { param: 'x', args: ['x'], text: '"x"' },
    { param: { list: [1, 'two', null] }, args: [{ list: [1, 'two', null] }], text: '{"list":[1,"two",null]}' },
    { param: { blob: Buffer.from('ab'), n: 1 }, text: '{"n":1}' },
    { param: Buffer.from('ab'), text: '' }
  ]
  for (const c of cases) {
    await t.test(JSON.stringify(c.param), () => {
      heard.length = 0
      const log = recorded(renderer, () => {
        renderer.sendProcessMessage(3, 'FireEventByJSPass', [{ eventname: 'p', param: c.param }])
      })
      assert.deepEqual(log[1], ['INFO', `FireEvent eventName:p, param:${c.text}, to nIdentifier:[3, ]`])
      assert.equal(heard.length, 1)
      if (c.args) assert.deepEqual(heard[0].args, c.args)
    })
  }
  renderer.close()
})

test('malformed FireEventByJSPass messages are refused', async (t) => {
  const renderer = new Renderer()
  const heard = []
  const page = openListeningPage(renderer, heard, { browserId: 3, tag: 'a' })
  listen(page, 'm', 'm')
  const noKeys = 'GetDictionary not have eventname or param key'
  const cases = [
    ['no param key', [{ eventname: 'm' }], noKeys],
    ['no eventname key', [{ param: 1 }], noKeys],
    ['element 0 not a dictionary', ['m'], noKeys],
    ['element 0 a list', [['m', 1]], noKeys],
    ['two elements', [{ eventname: 'm', param: 1 }, {}], 'ArgumentList size:2'],
    ['no elements', [], 'ArgumentList size:0'],
    ['eventname an integer', [{ eventname: 5, param: 1 }], 'eventname type:3 is not string'],
    ['eventname null', [{ eventname: null, param: 1 }], 'eventname type:1 is not string']
  ]
  for (const [name, args, text] of cases) {
    await t.test(name, () => {
      const log = recorded(renderer, () => {
        assert.equal(renderer.sendProcessMessage(3, 'FireEventByJSPass', args), false)
      })
      assert.deepEqual(log, [
        ['INFO', 'OnProcessMessageReceived name: FireEventByJSPass, identifier:3'],
        ['ERROR', text]
      ])
    })
  }
  assert.deepEqual(heard, [])
  renderer.close()
})

test('other process messages are logged and left unhandled', async (t) => {
  const renderer = new Renderer()
  const heard = []
  const page = openListeningPage(renderer, heard, { browserId: 3, tag: 'a' })
  listen(page, 'm', 'm')
  for (const name of ['SomethingElse', 'fireEventByJSPass', '']) {
    await t.test(JSON.stringify(name), () => {
      const log = recorded(renderer, () => {
        assert.equal(renderer.sendProcessMessage(3, name, [{ eventname: 'm', param: 1 }]), false)
      })
      assert.deepEqual(log, [['INFO', `OnProcessMessageReceived name: ${name}, identifier:3`]])
    })
  }
  assert.deepEqual(heard, [])
  renderer.close()
})

test('a registration whose context refuses to be entered is skipped, and is no recipient', async (t) => {
  const renderer = new Renderer()
  const heard = []
  const refusing = openListeningPage(renderer, heard, { browserId: 3, tag: 'refusing' })
  const open = openListeningPage(renderer, heard, { browserId: 7, tag: 'open' })
  for (const page of [refusing, open]) listen(page, 'e', 'e')
  listen(refusing, 'r', 'r')
  testing.refuseEnter(refusing)
  const message = (extra) => () =>
    renderer.sendProcessMessage(3, 'FireEventByJSPass', [{ eventname: 'e', param: { k: 1 }, ...extra }])
  const cases = [
    {
      name: 'page fire with a parameter',
      fire: () => fire(renderer, open, "['e', 1]"),
      pages: ['open'],
      line: ['INFO', 'FireEvent eventName:e, from nIdentifier:7, to:[7, ]']
    },
    {
      // Nothing to convert: the call is made without entering.
      name: 'page fire without a parameter',
      fire: () => fire(renderer, open, "['e']"),
      pages: ['refusing', 'open'],
      line: ['INFO', 'FireEvent eventName:e, from nIdentifier:7, to:[3, 7, ]']
    },
    {
      // Registered, so found; skipped, so no recipient.
      name: 'page fire whose only registration refuses',
      fire: () => fire(renderer, open, "['r', 1]"),
      pages: [],
      line: ['INFO', 'FireEvent eventName:r, from nIdentifier:7, to:[]']
    },
    {
      name: 'message fire to every browser',
      fire: message({}),
      pages: ['open'],
      line: ['INFO', 'FireEvent eventName:e, param:{"k":1}, to nIdentifier:[7, ]']
    },
    {
      name: 'message fire whose only chosen context refuses',
      fire: message({ transmitbrowser: 3 }),
      pages: [],
      line: ['ERROR', 'FireEvent can not find eventName:e, param:{"k":1}']
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      heard.length = 0
      const log = recorded(renderer, c.fire)
      assert.deepEqual(heard.map((h) => h.page), c.pages)
      assert.deepEqual(log[log.length - 1], c.line)
    })
  }
  renderer.close()
})

test('a page fire sets the conversion limit once and shares it among its conversions', () => {
  const renderer = new Renderer()
  const heard = []
  const pages = [3, 5, 7].map((browserId) =>
    openListeningPage(renderer, heard, { browserId, tag: `p${browserId}` }))
  for (const page of pages) listen(page, 'e', 'e')
  testing.refuseEnter(pages[1])
  testing.watchConversionLimits(true)
  try {
    fire(renderer, pages[0], "['e', { n: 1 }]")
    fire(renderer, pages[0], "['e', { n: 2 }]")
    // The refused registration converts nothing; each fire starts at 10.
    assert.deepEqual(testing.conversionLimitsSeen(), [10, 9, 10, 9])
  } finally {
    testing.watchConversionLimits(false)
  }
  renderer.close()
})
