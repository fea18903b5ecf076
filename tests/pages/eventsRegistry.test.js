'use strict'
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { recorded, event } = require('./eventPages')

function openPage (renderer, browserId, tag) {
  return renderer.openPage({ browserId, url: `https://meeting.example/${tag}` })
}

// The browsers whose registrations a message fire of |eventName| reaches,
// as the handler logs them. The message comes through browser 3, which
// every test here has.
function recipients (renderer, eventName) {
  const log = recorded(renderer, () => {
    renderer.sendProcessMessage(3, 'FireEventByJSPass', [{ eventname: eventName, param: null }])
  })
  return log[1][1]
}

test('a registration made again gets its id back; any other gets a new one', () => {
  const renderer = new Renderer()
  const page = openPage(renderer, 3, 'a')
  const frame = openPage(renderer, 3, 'a-frame')
  page.eval('function onA () {}')
  frame.eval('function onA () {}')

  let first
  const log = recorded(renderer, () => {
    first = event(page, 'registerEvent', "['a', onA]")
    const again = [
      event(page, 'registerEvent', "['a', onA]"),
      event(page, 'registerEvent', "['b', onA]"),
      event(page, 'registerEvent', "['A', onA]"),
      event(frame, 'registerEvent', "['a', onA]"),
      event(page, 'registerEvent', "['a', function onA () {}]"),
      event(page, 'registerEvent', "['', onA]")
    ]
    assert.deepEqual(again, [first, first + 1, first + 2, first + 3, first + 4, first + 5])
  })
  assert.deepEqual(log, [
    ['INFO', `RegisterEvent eventName:a, g_registerId:${first}, from nIdentifier:3`],
    ['ERROR', `RegisterEvent have same eventName:a, g_registerId:${first}, from nIdentifier:3`],
    ['INFO', `RegisterEvent eventName:b, g_registerId:${first + 1}, from nIdentifier:3`],
    ['INFO', `RegisterEvent eventName:A, g_registerId:${first + 2}, from nIdentifier:3`],
    ['INFO', `RegisterEvent eventName:a, g_registerId:${first + 3}, from nIdentifier:3`],
    ['INFO', `RegisterEvent eventName:a, g_registerId:${first + 4}, from nIdentifier:3`],
    ['INFO', `RegisterEvent eventName:, g_registerId:${first + 5}, from nIdentifier:3`]
  ])
  assert.equal(recipients(renderer, 'a'), 'FireEvent eventName:a, param:null, to nIdentifier:[3, 3, 3, ]')
  renderer.close()
})

test('malformed event calls answer false and change nothing', async (t) => {
  const renderer = new Renderer()
  const page = openPage(renderer, 3, 'a')
  const refused = (operation, funcName, count) =>
    [['ERROR', `${operation}, Invalid function parameters arguments, ${funcName}, arguments size:${count}`]]
  const cases = [
    ['three list elements', "event('registerEvent', ['shape', function () {}, 1])", refused('registerEvent', 'registerEvent', 3)],
    ['a callback that is no function', "event('registerEvent', ['shape', {}])", refused('registerEvent', 'registerEvent', 3)],
    ['a name that is no string', "event('registerEvent', [5, function () {}])", refused('registerEvent', 'registerEvent', 3)],
    ['a name alone', "event('registerEvent', ['shape'])", refused('registerEvent', 'registerEvent', 3)],
    ['a list that is no array', "event('registerEvent', 'shape')", refused('registerEvent', 'registerEvent', 3)],
    ['unregister with an empty list', "event('unregisterEvent', [])", refused('unregisterEvent', 'unregisterEvent', 3)],
    ['unregister with a number as name', "event('unregisterEvent', [7, 1])", refused('unregisterEvent', 'unregisterEvent', 3)],
    ['a function name in other letter case', "event('RegisterEvent', ['shape', function () {}])", refused('ExecuteEvent', 'RegisterEvent', 3)],
    ['an unknown function name', "event('dispatch', ['shape'])", refused('ExecuteEvent', 'dispatch', 3)],
    ['a function name that is no string', "event(5, ['shape'])",
      [['ERROR', 'ExecuteEvent, Invalid function parameters arguments size:3']]]
  ]
  for (const [name, call, records] of cases) {
    await t.test(name, () => {
      assert.deepEqual(recorded(renderer, () => {
        assert.equal(page.eval(`keloClient.V8Execute.${call}`), false)
      }), records)
    })
  }

  const natives = [
    ['the module alone', [], [['ERROR', 'ExecuteEvent, Invalid function parameters arguments size:1']]],
    ['two arguments', ['registerEvent'], refused('registerEvent', 'registerEvent', 2)],
    ['four arguments to unregister', ['unregisterEvent', ['shape'], 1], refused('unregisterEvent', 'unregisterEvent', 4)],
    ['four arguments to fire', ['fireEvent', ['shape', '1'], 1], refused('fireEvent', 'fireEvent', 4)],
    ['fire with an empty list', ['fireEvent', []], refused('fireEvent', 'fireEvent', 3)],
    ['fire with a number as name', ['fireEvent', [5, '1']], refused('fireEvent', 'fireEvent', 3)]
  ]
  for (const [name, args, records] of natives) {
    await t.test(`native call: ${name}`, () => {
      assert.deepEqual(recorded(renderer, () => {
        assert.equal(page.callNative('KeloV8Execute', 'Tovrin4CEF.Event', ...args), false)
      }), records)
    })
  }

  await t.test('the table is unchanged', () => {
    assert.deepEqual(recorded(renderer, () => event(page, 'unregisterEvent', "['shape']")),
      [['ERROR', 'UnregisterEvent can not find eventName:shape']])
  })
  renderer.close()
})

test('unregisterEvent without a usable id removes the caller browser\'s registrations only', async (t) => {
  const forms = ['', ', 0', ', -0', ', 1.5', ", '3'", ', 4294967296', ', null']
  for (const form of forms) {
    await t.test(`['u'${form}]`, () => {
      const renderer = new Renderer()
      const page = openPage(renderer, 3, 'a')
      const frame = openPage(renderer, 3, 'a-frame')
      const other = openPage(renderer, 5, 'b')
      for (const p of [page, other, frame]) event(p, 'registerEvent', "['u', function () {}]")
      assert.deepEqual(recorded(renderer, () => {
        assert.equal(event(page, 'unregisterEvent', `['u'${form}]`), true)
      }), [['INFO', 'UnregisterEvent eventName:u, registerId:0, from nIdentifier:3, uCount:2']])
      assert.equal(recipients(renderer, 'u'), 'FireEvent eventName:u, param:null, to nIdentifier:[5, ]')
      renderer.close()
    })
  }
})

// An int32 or uint32 number is an integer to CEF, read as its 32 bits
// unsigned: -1 asks for id 4294967295, which nothing has.
test('unregisterEvent with an integer that names no registration removes nothing', async (t) => {
  const cases = [['-1', 4294967295], ['-2147483648', 2147483648], ['4294967295', 4294967295]]
  for (const [source, id] of cases) {
    await t.test(source, () => {
      const renderer = new Renderer()
      const page = openPage(renderer, 3, 'a')
      const other = openPage(renderer, 5, 'b')
      for (const p of [page, other]) event(p, 'registerEvent', "['u', function () {}]")
      assert.deepEqual(recorded(renderer, () => {
        assert.equal(event(page, 'unregisterEvent', `['u', ${source}]`), true)
      }), [['INFO', `UnregisterEvent eventName:u, registerId:${id}, from nIdentifier:3, uCount:0`]])
      assert.equal(recipients(renderer, 'u'), 'FireEvent eventName:u, param:null, to nIdentifier:[3, 5, ]')
      renderer.close()
    })
  }
})

test('unregisterEvent by id reaches any browser, under the id\'s own name only', () => {
  const renderer = new Renderer()
  const page = openPage(renderer, 3, 'a')
  const other = openPage(renderer, 5, 'b')
  const mine = event(page, 'registerEvent', "['u', function () {}]")
  const theirs = event(other, 'registerEvent', "['u', function () {}]")
  event(other, 'registerEvent', "['v', function () {}]")

  const log = recorded(renderer, () => {
    assert.equal(event(page, 'unregisterEvent', `['v', ${mine}]`), true)
    assert.equal(event(page, 'unregisterEvent', `['u', ${theirs}, 'ignored']`), true)
    assert.equal(event(page, 'unregisterEvent', `['u', ${theirs}]`), true)
    assert.equal(event(page, 'unregisterEvent', "['never']"), true)
  })
  assert.deepEqual(log, [
    ['INFO', `UnregisterEvent eventName:v, registerId:${mine}, from nIdentifier:3, uCount:0`],
    ['INFO', `UnregisterEvent eventName:u, registerId:${theirs}, from nIdentifier:3, uCount:1`],
    ['INFO', `UnregisterEvent eventName:u, registerId:${theirs}, from nIdentifier:3, uCount:0`],
    ['ERROR', 'UnregisterEvent can not find eventName:never']
  ])
  assert.equal(recipients(renderer, 'u'), 'FireEvent eventName:u, param:null, to nIdentifier:[3, ]')
  renderer.close()
})

test('a name emptied by unregistering stays until the next context release', () => {
  const renderer = new Renderer()
  const page = openPage(renderer, 3, 'a')
  const bystander = openPage(renderer, 4, 'idle')
  event(page, 'registerEvent', "['e', function () {}]")
  event(page, 'unregisterEvent', "['e']")

  const fireE = () => {
    event(page, 'fireEvent', "['e']")
    renderer.runTimers()
  }
  assert.deepEqual(recorded(renderer, fireE),
    [['ERROR', 'FireEvent can not find eventName:e, from nIdentifier:3']])
  assert.deepEqual(recorded(renderer, () => bystander.release()),
    [['INFO', 'OnContextReleased identifier:4, url:https://meeting.example/idle']])
  assert.deepEqual(recorded(renderer, fireE), [['ERROR', 'FireEvent can not find eventName:e']])
  assert.deepEqual(recorded(renderer, () => event(page, 'unregisterEvent', "['e']")),
    [['ERROR', 'UnregisterEvent can not find eventName:e']])
  renderer.close()
})

test('a context release removes its registrations, name by name', () => {
  const renderer = new Renderer()
  // The released page is a subframe: the main frame's page stays.
  const main = openPage(renderer, 3, 'a-main')
  const page = openPage(renderer, 3, 'a')
  event(page, 'registerEvent', "['b', function () {}]")
  event(main, 'registerEvent', "['b', function () {}]")
  event(page, 'registerEvent', "['a', function () {}]")
  event(page, 'registerEvent', "['b', function () {}]")

  assert.deepEqual(recorded(renderer, () => page.release()), [
    ['ERROR', 'do.it callback OnContextReleased key:a, nIdentifier:3'],
    ['ERROR', 'do.it callback OnContextReleased key:b, nIdentifier:3'],
    ['ERROR', 'do.it callback OnContextReleased key:b, nIdentifier:3'],
    ['INFO', 'OnContextReleased identifier:3, url:https://meeting.example/a']
  ])
  assert.equal(recipients(renderer, 'b'), 'FireEvent eventName:b, param:null, to nIdentifier:[3, ]')
  assert.equal(recipients(renderer, 'a'), 'FireEvent can not find eventName:a')
  renderer.close()
})

test('unregisterEvent takes the id whatever the list\'s length', async (t) => {
  for (const length of [2, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1]) {
    await t.test(`length ${length}`, () => {
      const renderer = new Renderer()
      const page = openPage(renderer, 3, 'a')
      const mine = event(page, 'registerEvent', "['u', function () {}]")
      event(page, 'registerEvent', "['u', function () {}]")
      assert.deepEqual(recorded(renderer, () => {
        assert.equal(page.eval(`var list = ['u', ${mine}]; list.length = ${length}
          keloClient.V8Execute.event('unregisterEvent', list)`), true)
      }), [['INFO', `UnregisterEvent eventName:u, registerId:${mine}, from nIdentifier:3, uCount:1`]])
      renderer.close()
    })
  }
})

test('event names stay distinct unit for unit, unpaired surrogates included', () => {
  const renderer = new Renderer()
  const page = openPage(renderer, 3, 'a')
  page.eval(`var heard = []
    for (const name of ['ev\\uD800', 'ev\\uDC00', 'ev\\uFFFD', 'ev\\uD800\\uDC00']) {
      keloClient.V8Execute.event('registerEvent', [name, function () { heard.push(name) }])
    }`)
  const log = recorded(renderer, () => {
    for (const name of ['ev\\uDC00', 'ev\\uD800\\uDC00', 'ev\\uFFFD', 'ev\\uD800']) {
      assert.equal(page.eval(`keloClient.V8Execute.event('fireEvent', ['${name}'])`), true)
      renderer.runTimers()
    }
  })
  assert.deepEqual(page.eval('heard.map((name) => escape(name))'),
    ['ev%uDC00', 'ev%uD800%uDC00', 'ev%uFFFD', 'ev%uD800'])
  // The log shows an unpaired surrogate as U+FFFD.
  assert.deepEqual(log.map(([, text]) => text), [
    'FireEvent eventName:ev\uFFFD, from nIdentifier:3, to:[3, ]',
    'FireEvent eventName:ev\u{10000}, from nIdentifier:3, to:[3, ]',
    'FireEvent eventName:ev\uFFFD, from nIdentifier:3, to:[3, ]',
    'FireEvent eventName:ev\uFFFD, from nIdentifier:3, to:[3, ]'
  ])
  renderer.close()
})
