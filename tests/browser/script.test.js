// @ts-check
'use strict'
// The extension script's browser-facing functions in Debian's Chromium: the
// synchronous requests go over real TLS to a stand-in browser process, storage
// is the page's real localStorage, and the deferred fire waits in the real
// timer queue.
const { describe, test, before, after, beforeEach, afterEach } = require('node:test')
const assert = require('node:assert/strict')
const path = require('node:path')
const { chromium } = require('playwright-core')
const { BrowserProcess, reservedHost } = require('./browserProcess')

// Root needs --no-sandbox; the rest keeps the browser off the network and
// quiet.
const chromiumFlags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'
]

describe('extension script in headless Chromium', { timeout: 60000 }, () => {
  /** @type {BrowserProcess} */
  let browserProcess
  /** @type {import('playwright-core').BrowserContext} */
  let context
  /** @type {import('playwright-core').Page} */
  let page

  before(async () => {
    browserProcess = new BrowserProcess()
    await browserProcess.start()
    context = await chromium.launchPersistentContext(path.join(browserProcess.folder, 'profile'), {
      executablePath: '/usr/bin/chromium',
      args: [...chromiumFlags, ...browserProcess.chromiumArgs()]
    })
  })

  after(async () => {
    if (context) await context.close()
    if (browserProcess) await browserProcess.close()
  })

  beforeEach(async () => {
    browserProcess.requests = []
    page = await context.newPage()
    await page.goto(browserProcess.pageUrl)
  })

  afterEach(async () => {
    await page.close()
  })

  const origin = `https://${reservedHost}`

  test('postSyncCall posts the arguments after module and function as JSON', async (t) => {
    const cases = [
      {
        name: 'a response text is the result',
        call: () => keloClient.postSyncCall('Meeting', 'GetSessionData', 'k'),
        answer: { status: 200, text: 'value' },
        result: 'value',
        request: { url: `${origin}/Meeting.GetSessionData.5?`, body: '["k"]' }
      },
      {
        name: 'an empty response is no result',
        call: () => keloClient.postSyncCall('Meeting', 'GetSessionData', 'k'),
        answer: { status: 200, text: '' },
        result: undefined,
        request: { url: `${origin}/Meeting.GetSessionData.5?`, body: '["k"]' }
      },
      {
        name: 'setSessionData sends a null value as the empty string',
        call: () => keloClient.Meeting.setSessionData('k', null),
        answer: { status: 200, text: '' },
        result: undefined,
        request: { url: `${origin}/Meeting.SetSessionData.5?`, body: '["k",""]' }
      },
      {
        name: 'setSessionData sends 0 as it is',
        call: () => keloClient.Meeting.setSessionData('k', 0),
        answer: { status: 200, text: '' },
        result: undefined,
        request: { url: `${origin}/Meeting.SetSessionData.5?`, body: '["k",0]' }
      },
      {
        name: 'setSessionData sends false as it is',
        call: () => keloClient.Meeting.setSessionData('k', false),
        answer: { status: 200, text: '' },
        result: undefined,
        request: { url: `${origin}/Meeting.SetSessionData.5?`, body: '["k",false]' }
      },
      {
        name: 'getSessionData asks for the key',
        call: () => keloClient.Meeting.getSessionData('k'),
        answer: { status: 200, text: 'value' },
        result: 'value',
        request: { url: `${origin}/Meeting.GetSessionData.5?`, body: '["k"]' }
      },
      {
        name: 'a module alone is still a call',
        // @ts-expect-error: the declarations ask for a function name; a page
        // that leaves it out still gets its request sent.
        call: () => keloClient.postSyncCall('Meeting'),
        answer: { status: 200, text: 'value' },
        result: 'value',
        request: { url: `${origin}/Meeting.undefined.5?`, body: '[]' }
      }
    ]
    for (const c of cases) {
      await t.test(c.name, async () => {
        browserProcess.requests = []
        browserProcess.answer = () => c.answer
        const seen = await page.evaluate(`keloClient.requestId = 4
          ;({ result: (${c.call})(), requestId: keloClient.requestId, logged: loggedInfo.slice() })`)
        assert.deepEqual(seen, { result: c.result, requestId: 5, logged: [] })
        assert.deepEqual(browserProcess.requests,
          [{ method: 'POST', contentType: 'application/json', ...c.request }])
      })
    }
  })

  test('namespaces already there keep their members and get the script\'s', async () => {
    const seen = await page.evaluate(() => {
      // The client's own member that the page set-up put on each namespace.
      /** @type {Record<string, { madeBy?: string }>} */
      const namespaces = /** @type {any} */ (keloClient)
      return ['V8Execute', 'Meeting', 'Util', 'Sessions'].map((name) => namespaces[name].madeBy)
    })
    assert.deepEqual(seen, ['client', 'client', 'client', 'client'])
    assert.deepEqual(await page.evaluate(() => [typeof keloClient.V8Execute.event,
      typeof keloClient.Meeting.getCmdLine, typeof keloClient.Util.getCmdLine,
      typeof keloClient.Sessions.cefItem]), ['function', 'function', 'function', 'function'])
  })

  test('session functions hand their arguments to IPCSession in order', async () => {
    const seen = await page.evaluate(() => {
      nativeCalls.length = 0
      const callback = function () {}
      keloClient.Meeting.createSession('s', 1, 2, 'p', 'doc', 'c:/x', 0, callback)
      keloClient.Meeting.closeSession('s', 1, callback)
      keloClient.Meeting.sendJsMessage('m', 'body')
      keloClient.Meeting.subscribeJsMessage('m', 'doc', callback)
      keloClient.Meeting.unsubscribeJsMessage('m', 'doc')
      return nativeCalls.map((call) => call.map((arg) => arg === callback ? 'callback' : arg))
    })
    assert.deepEqual(seen, [
      ['IPCSession', 'Meeting', 'CreateSession', 's', 1, 2, 'p', 'doc', 'c:/x', 0, 'callback'],
      ['IPCSession', 'Meeting', 'CloseSession', 's', 1, 'callback'],
      ['IPCSession', 'Meeting', 'SendJsMessage', 'm', 'body'],
      ['IPCSession', 'Meeting', 'SubscribeJsMessage', 'm', 'doc', 'callback'],
      ['IPCSession', 'Meeting', 'UnsubscribeJsMessage', 'm', 'doc']
    ])
  })

  test('postSyncCall without arguments sends nothing', async () => {
    /** @type {[undefined, number]} */
    const seen = await page.evaluate(() => [keloClient.postSyncCall(), keloClient.requestId])
    assert.deepEqual(seen, [undefined, 0])
    assert.deepEqual(browserProcess.requests, [])
  })

  test('a request the browser process drops ends in undefined after one Logger.info', async () => {
    browserProcess.answer = () => null
    /** @type {{ result: string | undefined, logged: string[] }} */
    const seen = await page.evaluate(() => ({
      result: keloClient.postSyncCall('Meeting', 'GetSessionData', 'k'),
      logged: loggedInfo.slice()
    }))
    assert.equal(seen.result, undefined)
    assert.deepEqual(seen.logged, [
      `XMLHttpRequest err:Failed to execute 'send' on 'XMLHttpRequest': Failed to load '${origin}/Meeting.GetSessionData.1?'.`
    ])
    // Chromium resends a request whose connection closed unanswered, so the
    // browser process may see it more than once.
    assert.ok(browserProcess.requests.length >= 1)
  })

  test('command line requests answer by the status', async (t) => {
    const cases = [
      { status: 200, getCmdLine: '--join 42', clearCmdLine: true },
      { status: 201, getCmdLine: undefined, clearCmdLine: false },
      { status: 404, getCmdLine: undefined, clearCmdLine: false }
    ]
    for (const c of cases) {
      await t.test(`status ${c.status}`, async () => {
        browserProcess.requests = []
        browserProcess.answer = () => ({ status: c.status, text: '--join 42' })
        /** @type {{ getCmdLine: string | undefined, clearCmdLine: boolean }} */
        const seen = await page.evaluate(() => {
          keloClient.requestId = 0
          return {
            getCmdLine: keloClient.Util.getCmdLine(),
            clearCmdLine: keloClient.Meeting.clearCmdLine()
          }
        })
        assert.deepEqual(seen, { getCmdLine: c.getCmdLine, clearCmdLine: c.clearCmdLine })
        assert.deepEqual(browserProcess.requests.map((r) => r.url),
          [`${origin}/Meeting.GetCmdLine.1?`, `${origin}/Meeting.ClearCmdLine.2?`])
      })
    }
  })

  test('Sessions.cefItem answers the stored text, else the text "undefined"', async () => {
    /** @type {string[]} */
    const seen = await page.evaluate(() => {
      localStorage.clear()
      localStorage.setItem('empty', '')
      localStorage.setItem('k', 'v')
      return ['never', 'empty', 'k'].map(keloClient.Sessions.cefItem)
    })
    assert.deepEqual(seen, ['undefined', 'undefined', 'v'])
  })

  test('fireEvent answers at once and calls the native function in a later task', async (t) => {
    const cases = [
      {
        name: 'a parameter goes as its JSON text',
        list: "['a', { x: 1 }]",
        answer: true,
        later: [['KeloV8Execute', 'Tovrin4CEF.Event', 'fireEvent', ['a', '{"x":1}']]]
      },
      {
        name: 'a missing parameter goes as undefined',
        list: "['a']",
        answer: true,
        later: [['KeloV8Execute', 'Tovrin4CEF.Event', 'fireEvent', ['a', undefined]]]
      },
      {
        name: 'a parameter JSON cannot write fires nothing',
        list: "(function () { var o = {}; o.self = o; return ['loop', o] })()",
        answer: false,
        later: []
      }
    ]
    for (const c of cases) {
      await t.test(c.name, async () => {
        // Zero-delay timers run in the order they were set: the script's
        // runs before the one awaited here.
        const seen = await page.evaluate(`(async () => {
          nativeCalls.length = 0
          const answer = keloClient.V8Execute.event('fireEvent', ${c.list})
          const inCall = nativeCalls.length
          await Promise.resolve()
          const afterMicrotasks = nativeCalls.length
          await new Promise((resolve) => setTimeout(resolve, 0))
          return { answer, inCall, afterMicrotasks, later: nativeCalls.slice() }
        })()`)
        assert.deepEqual(seen, { answer: c.answer, inCall: 0, afterMicrotasks: 0, later: c.later })
      })
    }
  })
})
