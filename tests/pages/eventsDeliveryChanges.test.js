'use strict'
// Callbacks that change the event table while the delivery that called them
// runs. A delivery calls the registrations that were there when it began and
// are still there at their turn, each once, in list order; registrations
// added meanwhile wait for the next fire.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { recorded, openListeningPage, listen, fire } = require('./eventPages')

// Pages a (browser 3), b (browser 3) and c (browser 5), each able to run an
// action of the host by name: act('releaseB') and so on. A and b are
// subframes (browser 3's main frame holds an idle page), so that either can
// go alone.
function threePages () {
  const renderer = new Renderer()
  const heard = []
  renderer.openPage({ browserId: 3, url: 'https://meeting.example/main' })
  const pages = {
    a: openListeningPage(renderer, heard, { browserId: 3, tag: 'a' }),
    b: openListeningPage(renderer, heard, { browserId: 3, tag: 'b' }),
    c: openListeningPage(renderer, heard, { browserId: 5, tag: 'c' })
  }
  const actions = {}
  for (const page of Object.values(pages)) page.expose('act', (name) => actions[name]())
  const tags = () => heard.splice(0).map((h) => h.tag)
  return { renderer, heard, pages, actions, tags }
}

test('a callback registers under the name being delivered', () => {
  const { renderer, pages, tags } = threePages()
  listen(pages.a, 'x', 'a1', `function () {
    if (!globalThis.added) globalThis.added = keloClient.V8Execute.event('registerEvent', ['x', listener('added')])
  }`)
  const b1 = listen(pages.b, 'x', 'b1')

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x']"))
  const added = pages.a.eval('added')
  assert.equal(added, b1 + 1)
  assert.deepEqual(tags(), ['a1', 'b1'])
  assert.deepEqual(log, [
    ['INFO', `RegisterEvent eventName:x, g_registerId:${added}, from nIdentifier:3`],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 3, ]']
  ])
  fire(renderer, pages.c, "['x']")
  assert.deepEqual(tags(), ['a1', 'b1', 'added'])
  renderer.close()
})

test('a callback unregisters itself and registers the same function again', () => {
  const { renderer, pages, tags } = threePages()
  const a1 = pages.a.eval(`var once = listener('a1', function () {
      if (globalThis.again) return
      keloClient.V8Execute.event('unregisterEvent', ['x', a1Id])
      globalThis.again = keloClient.V8Execute.event('registerEvent', ['x', once])
    })
    var a1Id = keloClient.V8Execute.event('registerEvent', ['x', once])
    a1Id`)
  listen(pages.b, 'x', 'b1')

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x', 1]"))
  const again = pages.a.eval('again')
  assert.notEqual(again, a1)
  assert.deepEqual(tags(), ['a1', 'b1'])
  assert.deepEqual(log, [
    ['INFO', `UnregisterEvent eventName:x, registerId:${a1}, from nIdentifier:3, uCount:1`],
    ['INFO', `RegisterEvent eventName:x, g_registerId:${again}, from nIdentifier:3`],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 3, ]']
  ])
  // The new registration comes after b1.
  fire(renderer, pages.c, "['x', 1]")
  assert.deepEqual(tags(), ['b1', 'a1'])
  renderer.close()
})

test('a callback unregisters the registration after it', () => {
  const { renderer, pages, tags } = threePages()
  listen(pages.a, 'x', 'a1', "function () { keloClient.V8Execute.event('unregisterEvent', ['x', nextId]) }")
  const b1 = listen(pages.b, 'x', 'b1')
  listen(pages.c, 'x', 'c1')
  pages.a.eval(`var nextId = ${b1}`)

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x', 1]"))
  assert.deepEqual(tags(), ['a1', 'c1'])
  assert.deepEqual(log, [
    ['INFO', `UnregisterEvent eventName:x, registerId:${b1}, from nIdentifier:3, uCount:1`],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 5, ]']
  ])
  renderer.close()
})

test('a callback unregisters its browser from the whole name', () => {
  const { renderer, pages, tags } = threePages()
  listen(pages.a, 'x', 'a1', "function () { keloClient.V8Execute.event('unregisterEvent', ['x']) }")
  listen(pages.b, 'x', 'b1')
  listen(pages.c, 'x', 'c1')
  listen(pages.a, 'x', 'a2')

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x', 1]"))
  assert.deepEqual(tags(), ['a1', 'c1'])
  assert.deepEqual(log, [
    ['INFO', 'UnregisterEvent eventName:x, registerId:0, from nIdentifier:3, uCount:3'],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 5, ]']
  ])
  fire(renderer, pages.c, "['x', 1]")
  assert.deepEqual(tags(), ['c1'])
  renderer.close()
})

test('a callback releases its own page', () => {
  const { renderer, pages, actions, tags } = threePages()
  actions.releaseA = () => pages.a.release()
  listen(pages.a, 'x', 'a1', "function () { act('releaseA') }")
  listen(pages.a, 'x', 'a2')
  listen(pages.b, 'x', 'b1')
  listen(pages.a, 'y', 'a3')

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x', 1]"))
  assert.deepEqual(tags(), ['a1', 'b1'])
  assert.deepEqual(log, [
    ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
    ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
    ['ERROR', 'do.it callback OnContextReleased key:y, nIdentifier:3'],
    ['INFO', 'OnContextReleased identifier:3, url:https://meeting.example/a'],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 3, ]']
  ])
  assert.deepEqual(recorded(renderer, () => fire(renderer, pages.c, "['y', 1]")),
    [['ERROR', 'FireEvent can not find eventName:y']])
  fire(renderer, pages.c, "['x', 1]")
  assert.deepEqual(tags(), ['b1'])
  renderer.close()
})

test('a callback releases another page', () => {
  const { renderer, pages, actions, tags } = threePages()
  actions.releaseB = () => pages.b.release()
  listen(pages.a, 'x', 'a1', "function () { act('releaseB') }")
  listen(pages.b, 'x', 'b1')
  listen(pages.b, 'x', 'b2')
  listen(pages.c, 'x', 'c1')

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x', 1]"))
  assert.deepEqual(tags(), ['a1', 'c1'])
  assert.deepEqual(log, [
    ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
    ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
    ['INFO', 'OnContextReleased identifier:3, url:https://meeting.example/b'],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 5, ]']
  ])
  renderer.close()
})

test('a callback\'s page release erases the name being delivered, which is then registered anew', () => {
  const { renderer, pages, actions, tags } = threePages()
  actions.releaseA = () => pages.a.release()
  actions.registerC = () => listen(pages.c, 'x', 'c-new')
  listen(pages.a, 'x', 'a1', "function () { act('releaseA'); act('registerC') }")
  listen(pages.a, 'x', 'a2')

  const log = recorded(renderer, () => fire(renderer, pages.b, "['x', 1]"))
  assert.deepEqual(tags(), ['a1'])
  assert.equal(log.length, 5)
  assert.deepEqual(log.slice(0, 3), [
    ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
    ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
    ['INFO', 'OnContextReleased identifier:3, url:https://meeting.example/a']
  ])
  assert.match(log[3][1], /^RegisterEvent eventName:x, g_registerId:\d+, from nIdentifier:5$/)
  assert.deepEqual(log[4], ['INFO', 'FireEvent eventName:x, from nIdentifier:3, to:[3, ]'])

  assert.deepEqual(recorded(renderer, () => fire(renderer, pages.b, "['x', 1]")),
    [['INFO', 'FireEvent eventName:x, from nIdentifier:3, to:[5, ]']])
  assert.deepEqual(tags(), ['c-new'])
  renderer.close()
})

// A message that a callback has the browser process send arrives as a task
// of its own, after the delivery that ran the callback, never inside it.
test('a message sent from a callback is delivered after the delivery', () => {
  const { renderer, pages, actions, heard } = threePages()
  let sent
  actions.messageFire = () => {
    sent = renderer.sendProcessMessage(5, 'FireEventByJSPass', [{ eventname: 'x', param: 'inner' }])
  }
  listen(pages.a, 'x', 'a1', "function (p) { if (p !== 'inner') act('messageFire') }")
  const b1 = listen(pages.b, 'x', 'b1', "function (p) { if (p === 'inner') keloClient.V8Execute.event('unregisterEvent', ['x', " + 'selfId]) }')
  pages.b.eval(`var selfId = ${b1}`)
  listen(pages.c, 'x', 'c1')

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x', 'outer']"))
  assert.equal(sent, undefined, 'no answer yet: the message waits')
  assert.deepEqual(heard.map((h) => [h.tag, h.args[0]]), [
    ['a1', '"outer"'], ['b1', '"outer"'], ['c1', '"outer"'], ['a1', 'inner'], ['b1', 'inner'], ['c1', 'inner']
  ])
  assert.deepEqual(log, [
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 3, 5, ]'],
    ['INFO', 'OnProcessMessageReceived name: FireEventByJSPass, identifier:5'],
    ['INFO', `UnregisterEvent eventName:x, registerId:${b1}, from nIdentifier:3, uCount:1`],
    ['INFO', 'FireEvent eventName:x, param:"inner", to nIdentifier:[3, 3, 5, ]']
  ])
  renderer.close()
})

test('removals under several names in one delivery are all erased when it ends', () => {
  const { renderer, pages, tags } = threePages()
  const ids = {}
  for (const tag of ['p1', 'q1', 'p2', 'q2']) ids[tag] = listen(pages.b, tag[0], tag)
  listen(pages.a, 'x', 'a1', `function () {
    keloClient.V8Execute.event('unregisterEvent', ['p', ${ids.p1}])
    keloClient.V8Execute.event('unregisterEvent', ['q', ${ids.q1}])
    keloClient.V8Execute.event('unregisterEvent', ['p', ${ids.p2}])
  }`)
  fire(renderer, pages.c, "['x']")
  assert.deepEqual(tags(), ['a1'])
  for (const name of ['p', 'q']) fire(renderer, pages.c, `['${name}']`)
  assert.deepEqual(tags(), ['q2'])
  renderer.close()
})

// A callback's exception is reported to its page at once, inside the
// delivery: the page's error handlers run before the next registration is
// called, and may change the table as a callback may.
test('an error handler changes the table while the delivery that reported to it runs', async (t) => {
  const cases = [
    {
      name: 'it unregisters the next registration',
      handler: "keloClient.V8Execute.event('unregisterEvent', ['x', nextId])",
      tags: ['a1', 'c1'],
      log: (ids) => [
        ['INFO', `UnregisterEvent eventName:x, registerId:${ids.b1}, from nIdentifier:3, uCount:1`],
        ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 5, ]']
      ],
      next: ['a1', 'c1']
    },
    {
      name: 'it registers under the name',
      handler: "keloClient.V8Execute.event('registerEvent', ['x', listener('added')])",
      tags: ['a1', 'b1', 'c1'],
      log: (ids) => [
        ['INFO', `RegisterEvent eventName:x, g_registerId:${ids.c1 + 1}, from nIdentifier:3`],
        ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 3, 5, ]']
      ],
      next: ['a1', 'b1', 'c1', 'added']
    },
    {
      name: 'it releases the next registration\'s page',
      handler: "act('releaseB')",
      tags: ['a1', 'c1'],
      log: () => [
        ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
        ['INFO', 'OnContextReleased identifier:3, url:https://meeting.example/b'],
        ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 5, ]']
      ],
      next: ['a1', 'c1']
    },
    {
      name: 'it releases its own page',
      handler: "act('releaseA')",
      tags: ['a1', 'b1', 'c1'],
      log: () => [
        ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
        ['INFO', 'OnContextReleased identifier:3, url:https://meeting.example/a'],
        ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, 3, 5, ]']
      ],
      next: ['b1', 'c1']
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      const { renderer, pages, actions, tags } = threePages()
      actions.releaseA = () => pages.a.release()
      actions.releaseB = () => pages.b.release()
      const ids = {
        a1: listen(pages.a, 'x', 'a1', "function () { if (!globalThis.thrown) { globalThis.thrown = true; throw new Error('boom') } }"),
        b1: listen(pages.b, 'x', 'b1'),
        c1: listen(pages.c, 'x', 'c1')
      }
      pages.a.eval(`var nextId = ${ids.b1}
        onerror = function (message) { hear({ tag: 'onerror', args: [message] }); ${c.handler} }`)

      const log = recorded(renderer, () => fire(renderer, pages.c, "['x', 1]"))
      assert.deepEqual(tags(), [c.tags[0], 'onerror', ...c.tags.slice(1)])
      assert.deepEqual(log, c.log(ids))
      fire(renderer, pages.c, "['x', 1]")
      assert.deepEqual(tags(), c.next)
      renderer.close()
    })
  }
})

// Both lists are swept when the delivery ends, and a registration marked
// removed is removed once: a second unregistration counts nothing.
test('a callback empties two names, the first one twice', () => {
  const { renderer, pages, tags } = threePages()
  for (const tag of ['y1', 'z1']) listen(pages.b, tag[0], tag)
  listen(pages.a, 'x', 'a1', `function () {
    for (const name of ['y', 'y', 'z']) keloClient.V8Execute.event('unregisterEvent', [name])
  }`)

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x']"))
  assert.deepEqual(log, [
    ['INFO', 'UnregisterEvent eventName:y, registerId:0, from nIdentifier:3, uCount:1'],
    ['INFO', 'UnregisterEvent eventName:y, registerId:0, from nIdentifier:3, uCount:0'],
    ['INFO', 'UnregisterEvent eventName:z, registerId:0, from nIdentifier:3, uCount:1'],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, ]']
  ])
  for (const name of ['y', 'z']) {
    assert.deepEqual(recorded(renderer, () => fire(renderer, pages.c, `['${name}']`)),
      [['ERROR', `FireEvent can not find eventName:${name}, from nIdentifier:5`]])
  }
  assert.deepEqual(tags(), ['a1'])
  renderer.close()
})

// A callback can run a delivery of its own: the host function it calls fires
// and runs the timers. The inner delivery's end is no outermost end: the
// records it removed, the outer one's current and last among them, stay
// until the outer delivery is done with them. A name whose registrations
// were all removed is not found, though they are still there.
test('a delivery nested in a callback removes records the outer delivery stands on', () => {
  const { renderer, pages, actions, tags } = threePages()
  actions.fireY = () => fire(renderer, pages.b, "['y']")
  actions.fireZ = () => fire(renderer, pages.b, "['z']")
  listen(pages.a, 'x', 'a1', `function () {
    keloClient.V8Execute.event('unregisterEvent', ['z'])
    act('fireZ')
    act('fireY')
  }`)
  listen(pages.b, 'x', 'b1')
  listen(pages.c, 'x', 'c1')
  listen(pages.a, 'y', 'ya', "function () { keloClient.V8Execute.event('unregisterEvent', ['x']) }")
  listen(pages.c, 'y', 'yc', "function () { keloClient.V8Execute.event('unregisterEvent', ['x']) }")
  listen(pages.a, 'z', 'z1')

  const log = recorded(renderer, () => fire(renderer, pages.c, "['x']"))
  assert.deepEqual(tags(), ['a1', 'ya', 'yc'])
  assert.deepEqual(log, [
    ['INFO', 'UnregisterEvent eventName:z, registerId:0, from nIdentifier:3, uCount:1'],
    ['ERROR', 'FireEvent can not find eventName:z, from nIdentifier:3'],
    ['INFO', 'UnregisterEvent eventName:x, registerId:0, from nIdentifier:3, uCount:2'],
    ['INFO', 'UnregisterEvent eventName:x, registerId:0, from nIdentifier:5, uCount:1'],
    ['INFO', 'FireEvent eventName:y, from nIdentifier:3, to:[3, 5, ]'],
    ['INFO', 'FireEvent eventName:x, from nIdentifier:5, to:[3, ]']
  ])
  assert.deepEqual(recorded(renderer, () => fire(renderer, pages.c, "['x']")),
    [['ERROR', 'FireEvent can not find eventName:x, from nIdentifier:5']])
  assert.deepEqual(tags(), [])
  renderer.close()
})
