'use strict'
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')
const { recordsSince } = require('./handlerRecords')

test('native calls the handler refuses or ignores', async (t) => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 3, url: 'https://meeting.example/a' })
  const cases = [
    {
      name: 'no arguments',
      call: ['KeloV8Execute'],
      result: false,
      records: [['ERROR', 'Execute, Invalid function parameters, arguments size:0']]
    },
    {
      name: 'a number as module',
      call: ['KeloV8Execute', 7, 'info', ['x']],
      result: false,
      records: [['ERROR', 'Execute, Invalid function parameters, arguments size:3']]
    },
    {
      name: 'a module none of the four',
      call: ['KeloV8Execute', 'Tovrin4CEF.Nothing', 'info', ['x']],
      result: undefined,
      records: []
    },
    {
      name: 'a module in other letter case',
      call: ['KeloV8Execute', 'tovrin4cef.logger', 'info', ['x']],
      result: undefined,
      records: []
    },
    {
      name: 'IPCSession with a string first argument',
      call: ['IPCSession', 'Meeting', 'CreateSession', 1, {}, null],
      result: undefined,
      records: []
    },
    {
      // Only KeloV8Execute reaches the modules, whatever the module string.
      name: 'IPCSession naming a module of KeloV8Execute',
      call: ['IPCSession', 'Tovrin4CEF.Logger', 'info', ['not written']],
      result: undefined,
      records: []
    },
    {
      name: 'IPCSession without arguments is refused like any call',
      call: ['IPCSession'],
      result: false,
      records: [['ERROR', 'Execute, Invalid function parameters, arguments size:0']]
    }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      const mark = renderer.records().length
      assert.equal(page.callNative(...c.call), c.result)
      assert.deepEqual(recordsSince(renderer, mark), c.records)
    })
  }
  renderer.close()
})

test('a call while no V8 context is current is refused with false', async (t) => {
  const renderer = new Renderer()
  const cases = [
    {
      args: ['Tovrin4CEF.Logger', 'info', ['x']],
      records: [
        ['ERROR', 'CefV8Context is nullptr, name:KeloV8Execute, module:Tovrin4CEF.Logger'],
        ['ERROR', 'arguments[1]:info']
      ]
    },
    {
      args: ['Tovrin4CEF.Logger', 5],
      records: [['ERROR', 'CefV8Context is nullptr, name:KeloV8Execute, module:Tovrin4CEF.Logger']]
    }
  ]
  for (const c of cases) {
    await t.test(JSON.stringify(c.args), () => {
      const mark = renderer.records().length
      assert.equal(renderer.executeOutsideContext('KeloV8Execute', c.args), false)
      assert.deepEqual(recordsSince(renderer, mark), c.records)
    })
  }
  renderer.close()
})

test('OnWebKitInitialized is recorded once per renderer process', () => {
  const renderer = new Renderer()
  assert.deepEqual(recordsSince(renderer, 0), [['INFO', 'MeetingV8Handler::OnWebKitInitialized']])
  renderer.close()
})

test('a call from a page whose context has no browser is refused with false', async (t) => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 4, url: 'https://meeting.example/b' })
  testing.detachBrowser(page)
  const refused = ['ERROR', 'CefBrowser is nullptr, name:KeloV8Execute, module:Tovrin4CEF.Logger']
  const cases = [
    { args: ['Tovrin4CEF.Logger', 'info', ['x']], records: [refused, ['ERROR', 'arguments[1]:info']] },
    { args: ['Tovrin4CEF.Logger', 5, ['x']], records: [refused] }
  ]
  for (const c of cases) {
    await t.test(JSON.stringify(c.args), () => {
      const mark = renderer.records().length
      assert.equal(page.callNative('KeloV8Execute', ...c.args), false)
      assert.deepEqual(recordsSince(renderer, mark), c.records)
    })
  }
  renderer.close()
})
