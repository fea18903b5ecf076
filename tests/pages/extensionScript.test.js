'use strict'
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { HANDLER_SOURCE } = require('../shared/logSources')

const errors = (renderer) => renderer.records().filter((r) => r.level === 'ERROR')

test('pages get the keloClient wrappers but not the native functions', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  const shape = page.eval(`({
    v8: Object.keys(keloClient.V8Execute).sort(),
    meeting: Object.keys(keloClient.Meeting).sort(),
    post: typeof keloClient.postSyncCall,
    cefItem: typeof keloClient.Sessions.cefItem,
    util: keloClient.Util.getCmdLine === keloClient.Meeting.getCmdLine,
    natives: [typeof KeloV8Execute, typeof IPCSession]
  })`)
  assert.deepEqual(shape, {
    v8: ['event', 'logger', 'renderObject', 'zuvo'],
    meeting: [
      'clearCmdLine', 'closeSession', 'createSession', 'deleteRenderObject',
      'fireEventToZuvo', 'getCmdLine', 'getRenderObject', 'getSessionData',
      'isKeloChatExist', 'releaseRenderObject', 'sendJsMessage', 'setRenderObject',
      'setSessionData', 'subscribeJsMessage', 'unsubscribeJsMessage'
    ],
    post: 'function',
    cefItem: 'function',
    util: true,
    natives: ['undefined', 'undefined']
  })
  renderer.close()
})

test('session functions served elsewhere answer undefined without a record', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  const before = renderer.records().length
  const results = page.eval(`[
    keloClient.Meeting.createSession('s', 1, 2, {}, 'doc', 'c:/x', 0, function () {}),
    keloClient.Meeting.closeSession('s', 1, function () {}),
    keloClient.Meeting.sendJsMessage('m', 'body'),
    keloClient.Meeting.subscribeJsMessage('m', 'doc', function () {}),
    keloClient.Meeting.unsubscribeJsMessage('m', 'doc'),
    keloClient.Meeting.isKeloChatExist()
  ].map(function (r) { return r === undefined ? 'undefined' : r })`)
  assert.deepEqual(results, ['undefined', 'undefined', 'undefined', 'undefined', 'undefined', false])
  assert.equal(renderer.records().length, before)
  renderer.close()
})

test('fireEvent answers at once and delivers the JSON text later', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  page.eval(`var got = []
    keloClient.V8Execute.event('registerEvent', ['a', function () { got.push([].slice.call(arguments)) }])`)
  assert.equal(page.eval('keloClient.V8Execute.event(\'fireEvent\', [\'a\', { x: 1 }])'), true)
  assert.equal(page.eval('keloClient.V8Execute.event(\'fireEvent\', [\'a\'])'), true)
  assert.deepEqual(page.eval('got'), [], 'nothing is delivered inside the firing call')
  assert.equal(renderer.runTimers(), 2)
  assert.deepEqual(page.eval('got'), [['{"x":1}'], []])
  renderer.close()
})

test('fireEvent takes the name and the parameter as they are when it is called', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  page.eval(`var got = []
    for (const name of ['a', 'b']) {
      keloClient.V8Execute.event('registerEvent', [name, function (p) { got.push([name, p]) }])
    }
    var list = ['a', { x: 1 }]
    keloClient.V8Execute.event('fireEvent', list)
    list[0] = 'b'
    list[1].x = 2`)
  renderer.runTimers()
  assert.deepEqual(page.eval('got'), [['a', '{"x":1}']])
  renderer.close()
})

test('fireEvent with a parameter JSON cannot write answers false and fires nothing', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  assert.equal(page.eval(`var o = {}; o.self = o
    keloClient.V8Execute.event('fireEvent', ['loop', o])`), false)
  assert.equal(renderer.runTimers(), 0)
  assert.deepEqual(page.consoleMessages(), [{ level: 'error', text: 'fireEvent JSON.stringify error loop' }])
  renderer.close()
})

test('postSyncCall posts the arguments after module and function as JSON', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 4, url: 'https://meeting.example/a' })
  const requests = []
  renderer.onRequest((request) => {
    requests.push(request)
    return { status: 200, responseText: request.url.includes('GetSessionData') ? 'value' : '' }
  })
  const results = page.eval(`keloClient.requestId = 4
    var results = [keloClient.postSyncCall('Meeting', 'GetSessionData', 'k')]
    results.push(keloClient.Meeting.setSessionData('k', null))
    results.push(keloClient.postSyncCall() === undefined)
    results.push(keloClient.requestId)
    keloClient.postSyncCall('Meeting')
    results`)
  // An empty response text is no result.
  assert.deepEqual(results.slice(0, 1), ['value'])
  assert.equal(results[1], undefined)
  assert.deepEqual(results.slice(2), [true, 6])
  const host = requests[0].url.split('/')[2]
  assert.deepEqual(requests.map((r) => [r.browserId, r.method, r.url, r.headers['Content-Type'], r.body]), [
    [4, 'POST', `https://${host}/Meeting.GetSessionData.5?`, 'application/json', '["k"]'],
    [4, 'POST', `https://${host}/Meeting.SetSessionData.6?`, 'application/json', '["k",""]'],
    // A module alone is still a call.
    [4, 'POST', `https://${host}/Meeting.undefined.7?`, 'application/json', '[]']
  ])
  assert.match(host, /^[a-z0-9-]+$/, 'a single-label host name')
  renderer.close()
})

// Only a missing value is sent as the empty string; 0, false and '' are
// values of their own.
test('setSessionData sends null and undefined as the empty string, any other value as it is', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 4, url: 'https://meeting.example/a' })
  const bodies = []
  renderer.onRequest((request) => {
    bodies.push(request.body)
    return { status: 200, responseText: '' }
  })
  const cases = [['null', '["k",""]'], ['undefined', '["k",""]'], ['0', '["k",0]'],
    ['false', '["k",false]'], ["''", '["k",""]'], ['NaN', '["k",null]']]
  for (const [source] of cases) page.eval(`keloClient.Meeting.setSessionData('k', ${source})`)
  assert.deepEqual(bodies, cases.map(([, body]) => body))
  renderer.close()
})

test('a failing synchronous request ends in undefined after one Logger.info', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  renderer.onRequest(() => { throw new Error('browser process gone') })
  const result = page.eval(`var logged = []
    Tovrin4CEF.Logger.info = function (text) { logged.push(text) }
    ;[keloClient.postSyncCall('Meeting', 'GetSessionData', 'k') === undefined, logged.length,
     /^XMLHttpRequest err:/.test(logged[0])]`)
  assert.deepEqual(result, [true, 1, true])
  renderer.close()
})

test('command line requests and Sessions.cefItem', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  let status = 200
  renderer.onRequest(() => ({ status, responseText: '--join 42' }))
  assert.deepEqual(page.eval('[keloClient.Meeting.getCmdLine(), keloClient.Meeting.clearCmdLine()]'),
    ['--join 42', true])
  // Only 200 counts: any other success status is a failure too.
  for (status of [201, 404]) {
    assert.deepEqual(page.eval('[keloClient.Util.getCmdLine() === undefined, keloClient.Meeting.clearCmdLine()]'),
      [true, false], `status ${status}`)
  }
  assert.deepEqual(page.eval(`localStorage.setItem('empty', '')
    localStorage.setItem('k', 'v')
    ;[keloClient.Sessions.cefItem('never'), keloClient.Sessions.cefItem('empty'), keloClient.Sessions.cefItem('k')]`),
  ['undefined', 'undefined', 'v'])
  renderer.close()
})

test('a renderer whose executable lacks the script resource registers nothing', () => {
  const renderer = new Renderer({ scriptResource: false })
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  assert.equal(page.eval('typeof keloClient.V8Execute'), 'undefined')
  assert.deepEqual(errors(renderer).map((r) => [r.file, r.text]), [
    [HANDLER_SOURCE, 'find resource: 1006 error!']
  ])
  renderer.close()
})
