'use strict'
// What a context release finds of a page's entries after they changed in
// between: entries that went (unregistered, deleted), keys that another
// page set again, names emptied and registered again. And what it leaves
// behind of the page: nothing that keeps its context alive.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')
const { gc } = require('../shared/collector')
const { recorded, event } = require('./eventPages')

// Browser 4's main page and the subframe page that a test releases, and a
// page of browser 5.
function openPages (renderer) {
  const open = (browserId, name) => renderer.openPage({ browserId, url: `https://meeting.example/${name}` })
  const main = open(4, 'main')
  return { main, released: open(4, 'released'), other: open(5, 'other') }
}

const register = (page, name) => event(page, 'registerEvent', `[${JSON.stringify(name)}, function () {}]`)
const store = (page, operation, key, value = '') =>
  page.eval(`keloClient.Meeting.${operation}RenderObject(${JSON.stringify(key)}${value && ', ' + value})`)

// The browsers that a message fire of |name| reaches, as the record says.
function reached (renderer, name) {
  const log = recorded(renderer, () =>
    renderer.sendProcessMessage(5, 'FireEventByJSPass', [{ eventname: name, param: null }]))
  return log.at(-1)[1]
}

const removedKey = (key) => ['INFO', `do.it RenderObject OnContextReleased key:${key}`]
const removedRegistration = (name) => ['ERROR', `do.it callback OnContextReleased key:${name}, nIdentifier:4`]

test("a release finds the page's entries as they are now", async (t) => {
  const cases = [
    {
      name: 'a registration unregistered by id from another browser',
      change ({ released, other }) {
        const id = register(released, 'x')
        register(released, 'y')
        event(other, 'unregisterEvent', `['x', ${id}]`)
      },
      records: [removedRegistration('y')]
    },
    {
      name: "registrations that another page of the browser unregistered with the browser's id",
      change ({ main, released }) {
        register(released, 'x')
        register(released, 'x')
        register(main, 'x')
        event(main, 'unregisterEvent', "['x']")
        register(main, 'x')
      },
      records: [],
      after: (renderer) => assert.equal(reached(renderer, 'x'),
        'FireEvent eventName:x, param:null, to nIdentifier:[4, ]')
    },
    {
      name: 'a name emptied by unregistration and registered again',
      change ({ main }) {
        register(main, 'x')
        event(main, 'unregisterEvent', "['x']")
        register(main, 'x')
      },
      records: [],
      after: (renderer) => assert.equal(reached(renderer, 'x'),
        'FireEvent eventName:x, param:null, to nIdentifier:[4, ]')
    },
    {
      name: 'a value deleted by its owner, then set again by another page',
      change ({ released, other }) {
        store(released, 'set', 'k', '1')
        store(released, 'delete', 'k')
        store(other, 'set', 'k', '5')
      },
      records: [],
      after: (renderer, { main }) => assert.equal(store(main, 'get', 'k'), 5)
    },
    ...[['another browser', 'other'], ['another page of the browser', 'main']].map(([who, setter]) => ({
      name: `a key set again by ${who}, then released with it`,
      change (pages) {
        store(pages.released, 'set', 'k', '1')
        store(pages.released, 'set', 'kept', '2')
        store(pages[setter], 'set', 'k', '3')
      },
      records: [removedKey('kept')],
      after (renderer, pages) {
        assert.equal(store(pages.main, 'get', 'k'), 3)
        assert.deepEqual(recorded(renderer, () => pages[setter].release({ frame: false })), [
          ['ERROR', 'do.it RenderObject OnContextReleased key:k, refBrowser is not empty:4'],
          removedKey('k')
        ])
      }
    })),
    {
      name: 'a key set again by the page itself',
      change ({ released }) {
        store(released, 'set', 'k', '1')
        store(released, 'set', 'k', '2')
      },
      records: [removedKey('k')]
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      const renderer = new Renderer()
      const pages = openPages(renderer)
      c.change(pages)
      assert.deepEqual(recorded(renderer, () => pages.released.release({ frame: false })), c.records)
      if (c.after) c.after(renderer, pages)
      renderer.close()
    })
  }
})

test('a registration unregistered by id and made again is a new one', () => {
  const renderer = new Renderer()
  const { released } = openPages(renderer)
  released.eval('function onX () {}')
  const first = event(released, 'registerEvent', "['x', onX]")
  event(released, 'unregisterEvent', `['x', ${first}]`)
  assert.deepEqual(recorded(renderer, () => event(released, 'registerEvent', "['x', onX]")), [
    ['INFO', `RegisterEvent eventName:x, g_registerId:${first + 1}, from nIdentifier:4`]
  ])
  renderer.close()
})

// What the worker keeps of a page must not keep its context alive once the
// page is released: neither what its release cleaned up, nor the record of
// entries that went before it.
test("a released page's context is freed, whatever it held", async (t) => {
  const cases = [
    {
      name: 'registrations and values, cleaned up by its release',
      fill (page) {
        register(page, 'x')
        store(page, 'set', 'k', '1')
      },
      release: {}
    },
    {
      name: 'entries gone before a release without clean-up (its browser went first)',
      fill (page) {
        const id = register(page, 'x')
        event(page, 'unregisterEvent', `['x', ${id}]`)
        store(page, 'set', 'k', '1')
        store(page, 'delete', 'k')
      },
      release: { browser: false }
    },
    // Each emptying alone: the last entry gone by unregistration, by id or
    // by name, or by deletion.
    ...[['by id', (id) => `['x', ${id}]`], ['by name', () => "['x']"]].map(([how, args]) => ({
      name: `a registration unregistered ${how} before a release without clean-up`,
      fill (page) {
        const id = register(page, 'x')
        event(page, 'unregisterEvent', args(id))
      },
      release: { browser: false }
    })),
    {
      name: 'a value deleted before a release without clean-up',
      fill (page) {
        store(page, 'set', 'k', '1')
        store(page, 'delete', 'k')
      },
      release: { browser: false }
    },
    {
      name: 'a key that another page set again, before a release without clean-up',
      fill (page, { other }) {
        store(page, 'set', 'k', '1')
        store(other, 'set', 'k', '2')
      },
      release: { browser: false }
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      gc()
      const before = testing.livePageContexts()
      const renderer = new Renderer()
      const pages = openPages(renderer)
      c.fill(pages.released, pages)
      pages.released.release(c.release)
      gc()
      assert.equal(testing.livePageContexts(), before + 2, 'the two open pages only')
      renderer.close()
    })
  }
})
