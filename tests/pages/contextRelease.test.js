'use strict'
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { recordsSince } = require('./handlerRecords')

const urlOf = (browserId, name) => `https://meeting.example/${browserId}/${name}`

function openPage (renderer, browserId, name = 'page') {
  return renderer.openPage({ browserId, url: urlOf(browserId, name) })
}

// The records that one release of |page| writes.
function releaseRecords (renderer, page, options) {
  const mark = renderer.records().length
  page.release(options)
  return recordsSince(renderer, mark)
}

// The records of a page fire of |name|, once its deferred call has run.
function fireRecords (renderer, page, name) {
  const mark = renderer.records().length
  page.eval(`keloClient.V8Execute.event('fireEvent', [${JSON.stringify(name)}])`)
  renderer.runTimers()
  return recordsSince(renderer, mark)
}

const register = (page, name, tag) => page.eval(`
  var got = typeof got === 'undefined' ? [] : got
  keloClient.V8Execute.event('registerEvent', [${JSON.stringify(name)},
    function () { got.push(${JSON.stringify(tag)}) }])`)

test("a release removes the context's registrations and names left empty", () => {
  const renderer = new Renderer()
  const released = openPage(renderer, 4)
  const firing = openPage(renderer, 5)
  register(released, 'a', 'a1')
  register(released, 'a', 'a2')
  register(released, 'b', 'b1')

  assert.deepEqual(releaseRecords(renderer, released), [
    ['ERROR', 'do.it callback OnContextReleased key:a, nIdentifier:4'],
    ['ERROR', 'do.it callback OnContextReleased key:a, nIdentifier:4'],
    ['ERROR', 'do.it callback OnContextReleased key:b, nIdentifier:4'],
    ['INFO', `OnContextReleased identifier:4, url:${urlOf(4, 'page')}`]
  ])
  for (const name of ['a', 'b']) {
    assert.deepEqual(fireRecords(renderer, firing, name), [
      ['ERROR', `FireEvent can not find eventName:${name}`]
    ], `the name ${name} is gone, not left with an empty list`)
  }
  renderer.close()
})

test("a browser's registration from another context survives", () => {
  const renderer = new Renderer()
  const kept = openPage(renderer, 3, 'main')
  const released = openPage(renderer, 3, 'subframe')
  register(released, 'x', 'subframe')
  register(kept, 'x', 'main')

  assert.deepEqual(releaseRecords(renderer, released), [
    ['ERROR', 'do.it callback OnContextReleased key:x, nIdentifier:3'],
    ['INFO', `OnContextReleased identifier:3, url:${urlOf(3, 'subframe')}`]
  ])
  assert.deepEqual(fireRecords(renderer, kept, 'x'), [
    ['INFO', 'FireEvent eventName:x, from nIdentifier:3, to:[3, ]']
  ])
  assert.deepEqual(kept.eval('got'), ['main'])
  renderer.close()
})

test('a name emptied by unregistration goes with the next release of any context', () => {
  const renderer = new Renderer()
  const page = openPage(renderer, 6)
  const bystander = openPage(renderer, 8)
  register(page, 'e', 'e')
  page.eval("keloClient.V8Execute.event('unregisterEvent', ['e'])")
  assert.deepEqual(fireRecords(renderer, page, 'e'), [
    ['ERROR', 'FireEvent can not find eventName:e, from nIdentifier:6']
  ], 'unregistration leaves the name with an empty list')

  assert.deepEqual(releaseRecords(renderer, bystander), [
    ['INFO', `OnContextReleased identifier:8, url:${urlOf(8, 'page')}`]
  ])
  assert.deepEqual(fireRecords(renderer, page, 'e'), [
    ['ERROR', 'FireEvent can not find eventName:e']
  ])
  renderer.close()
})

test('values stored from the released context go, whoever holds them', () => {
  const renderer = new Renderer()
  const other = openPage(renderer, 1, 'other')
  const released = openPage(renderer, 1, 'storing')
  const two = openPage(renderer, 2)
  const seven = openPage(renderer, 7)
  released.eval(`keloClient.Meeting.setRenderObject('held', { n: 1 })
    keloClient.Meeting.setRenderObject('free', 2)
    keloClient.Meeting.setRenderObject('once', 4)`)
  other.eval("keloClient.Meeting.setRenderObject('elsewhere', 3)")
  seven.eval("keloClient.Meeting.getRenderObject('held')")
  two.eval(`keloClient.Meeting.getRenderObject('held')
    keloClient.Meeting.getRenderObject('once')`)

  assert.deepEqual(releaseRecords(renderer, released), [
    ['INFO', 'do.it RenderObject OnContextReleased key:free'],
    ['ERROR', 'do.it RenderObject OnContextReleased key:held, refBrowser is not empty:27'],
    ['INFO', 'do.it RenderObject OnContextReleased key:held'],
    ['ERROR', 'do.it RenderObject OnContextReleased key:once, refBrowser is not empty:2'],
    ['INFO', 'do.it RenderObject OnContextReleased key:once'],
    ['INFO', `OnContextReleased identifier:1, url:${urlOf(1, 'storing')}`]
  ])
  assert.equal(two.eval("keloClient.Meeting.getRenderObject('held') === undefined"), true)
  assert.equal(other.eval("keloClient.Meeting.getRenderObject('elsewhere')"), 3,
    'a value of the same browser stored from another context stays')
  renderer.close()
})

test('a value the released browser holds but did not store stays, and its hold stays', () => {
  const renderer = new Renderer()
  const owner = openPage(renderer, 1)
  const released = openPage(renderer, 9)
  owner.eval("keloClient.Meeting.setRenderObject('k', { n: 1 })")
  released.eval("keloClient.Meeting.getRenderObject('k')")

  assert.deepEqual(releaseRecords(renderer, released), [
    ['INFO', `OnContextReleased identifier:9, url:${urlOf(9, 'page')}`]
  ])
  const mark = renderer.records().length
  assert.equal(owner.eval("keloClient.Meeting.deleteRenderObject('k')"), false)
  assert.deepEqual(recordsSince(renderer, mark), [
    ['ERROR', 'do.it RenderObject DeleteRenderObject:k is not can delete, ref browsers:9']
  ])
  renderer.close()
})

test('a release without a frame does both clean-ups and writes no url line', () => {
  const renderer = new Renderer()
  const page = openPage(renderer, 4)
  register(page, 'a', 'a')
  page.eval("keloClient.Meeting.setRenderObject('k', 1)")

  assert.deepEqual(releaseRecords(renderer, page, { frame: false }), [
    ['ERROR', 'do.it callback OnContextReleased key:a, nIdentifier:4'],
    ['INFO', 'do.it RenderObject OnContextReleased key:k']
  ])
  renderer.close()
})

test('the clean-up visits keys in UTF-16 code unit order', () => {
  const renderer = new Renderer()
  const page = openPage(renderer, 1)
  // U+1F600 is stored as the surrogates D83D DE00, which sort below U+FF21;
  // U+10FFFF, the last character, as DBFF DFFF.
  const keys = ['\uff21', '\udbff\udfff', '\ud83d\ude00', 'b', '\ud800', 'B', '']
  for (const key of keys) {
    page.eval(`keloClient.Meeting.setRenderObject(${JSON.stringify(key)}, 1)`)
  }

  const lines = releaseRecords(renderer, page, { frame: false }).map(([, text]) => text)
  assert.deepEqual(lines, ['', 'B', 'b', '\ufffd', '\ud83d\ude00', '\udbff\udfff', '\uff21'].map((key) =>
    `do.it RenderObject OnContextReleased key:${key}`),
  'an unpaired surrogate is written as U+FFFD')
  renderer.close()
})
