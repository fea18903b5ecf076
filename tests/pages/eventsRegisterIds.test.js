'use strict'
// Registration ids come from one counter per process: this file must run in
// a process of its own, before any other registration.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { recorded, event } = require('./eventPages')

test('ids start at 1, are shared by all renderers and are never reused', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 3, url: 'https://meeting.example/a' })
  page.eval('function onA () {}')

  const log = recorded(renderer, () => {
    assert.equal(event(page, 'registerEvent', "['a', onA]"), 1)
    assert.equal(event(page, 'registerEvent', "['b', function () {}]"), 2)
    assert.equal(event(page, 'registerEvent', "['a', onA]"), 1)
    assert.equal(event(page, 'unregisterEvent', "['b', 2]"), true)
    assert.equal(event(page, 'registerEvent', "['b', function () {}]"), 3)
  })
  assert.deepEqual(log, [
    ['INFO', 'RegisterEvent eventName:a, g_registerId:1, from nIdentifier:3'],
    ['INFO', 'RegisterEvent eventName:b, g_registerId:2, from nIdentifier:3'],
    ['ERROR', 'RegisterEvent have same eventName:a, g_registerId:1, from nIdentifier:3'],
    ['INFO', 'UnregisterEvent eventName:b, registerId:2, from nIdentifier:3, uCount:1'],
    ['INFO', 'RegisterEvent eventName:b, g_registerId:3, from nIdentifier:3']
  ])

  // The counter belongs to the process, not to the handler: a second
  // handler in the same Node process goes on counting.
  const other = new Renderer()
  const otherPage = other.openPage({ browserId: 3, url: 'https://meeting.example/a' })
  assert.equal(event(otherPage, 'registerEvent', "['a', function () {}]"), 4)
  other.close()
  renderer.close()
})
