'use strict'
// Browsers, frames and documents of the renderer host as Chromium and CEF
// 4430 have them, seen through the worker's records and the pages: a main
// frame's page takes its subframes along, messages travel through a frame,
// the frame's URL is the document's, and pages have window, self and
// document.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer, testing } = require('../../platform/CefIntegration/host')

const urlOf = (name) => `https://meeting.example/${name}`

// The worker's records that |action| writes, as [level, text].
function recorded (renderer, action) {
  const mark = renderer.records().length
  action()
  return renderer.records().slice(mark).map((r) => [r.level, r.text])
}

const releaseLine = (browserId, url) => ['INFO', `OnContextReleased identifier:${browserId}, url:${url}`]

test("a browser's main page goes after its subframes, each with its own release", async (t) => {
  const cases = [
    { name: 'with frames', options: {}, lines: [releaseLine(3, urlOf('f1')), releaseLine(3, urlOf('f2')), releaseLine(3, urlOf('main'))] },
    { name: 'without a frame', options: { frame: false }, lines: [] },
    { name: 'after its browser', options: { browser: false }, lines: [] }
  ]
  for (const c of cases) {
    await t.test(c.name, () => {
      const renderer = new Renderer()
      testing.installProbe(renderer)
      const main = renderer.openPage({ browserId: 3, url: urlOf('main') })
      const subframes = ['f1', 'f2'].map((name) => renderer.openPage({ browserId: 3, url: urlOf(name) }))
      const other = renderer.openPage({ browserId: 5, url: urlOf('other') })
      for (const page of [main, ...subframes]) {
        page.eval("keloClient.V8Execute.event('registerEvent', ['e', function () {}])")
      }
      const lines = recorded(renderer, () => main.release(c.options))
      assert.deepEqual(lines.filter(([, text]) => text.startsWith('OnContextReleased')), c.lines)
      for (const page of subframes) assert.throws(() => page.eval('1'), /the page was released/)
      assert.equal(other.eval('1 + 1'), 2)
      // The browser's next page is its new main frame's.
      const next = renderer.openPage({ browserId: 3, url: urlOf('next') })
      assert.equal(next.eval("keloProbe('context').frameIsMain"), true)
      renderer.close()
    })
  }
})

test('a subframe goes alone', () => {
  const renderer = new Renderer()
  const main = renderer.openPage({ browserId: 3, url: urlOf('main') })
  const subframe = renderer.openPage({ browserId: 3, url: urlOf('sub') })
  assert.deepEqual(recorded(renderer, () => subframe.release()), [releaseLine(3, urlOf('sub'))])
  assert.equal(main.eval('1 + 1'), 2)
  renderer.close()
})

// CEF delivers a process message through a frame of its browser: a browser
// with no page never receives one.
test('a process message reaches only a browser that has a page', () => {
  const renderer = new Renderer()
  const fire = (browserId) => renderer.sendProcessMessage(browserId, 'FireEventByJSPass', [{ eventname: 'e', param: 1 }])
  const main = renderer.openPage({ browserId: 3, url: urlOf('main') })
  renderer.openPage({ browserId: 3, url: urlOf('sub') })
  const received = ['INFO', 'OnProcessMessageReceived name: FireEventByJSPass, identifier:3']
  assert.deepEqual(recorded(renderer, () => assert.equal(fire(9), false)), [], 'browser 9 never had a page')
  assert.deepEqual(recorded(renderer, () => fire(3))[0], received)
  main.release()
  assert.deepEqual(recorded(renderer, () => assert.equal(fire(3), false)), [], "browser 3's pages are gone")
  renderer.openPage({ browserId: 3, url: urlOf('again') })
  assert.deepEqual(recorded(renderer, () => fire(3))[0], received)
  renderer.close()
})

test('a message that waits for the running script is dropped when its browser loses its page meanwhile', () => {
  const renderer = new Renderer()
  const gone = renderer.openPage({ browserId: 5, url: urlOf('gone') })
  const page = renderer.openPage({ browserId: 3, url: urlOf('main') })
  page.expose('sendThenRelease', () => {
    assert.equal(renderer.sendProcessMessage(5, 'Any', []), undefined)
    gone.release()
  })
  assert.deepEqual(recorded(renderer, () => page.eval('sendThenRelease()')), [releaseLine(5, urlOf('gone'))])
  renderer.close()
})

// CEF's frame answers the document's current URL, which a same-document
// navigation changes; the worker logs it when the context goes.
test('the URL at release is where same-document navigations took the page', async (t) => {
  const cases = [
    ['pushState', "history.pushState({ n: 1 }, '', '/moved?q=1')", urlOf('moved?q=1')],
    ['replaceState, absolute', `history.replaceState(null, '', '${urlOf('replaced')}')`, urlOf('replaced')],
    ['a new hash', "location.hash = 'part'", urlOf('start#part')],
    ['a hash after a hash', "location.hash = '#one'; location.hash = 'two'", urlOf('start#two')],
    ['pushState without a URL', "history.pushState({}, '')", urlOf('start')],
    ['an empty URL keeps the fragment', "location.hash = 'a'; history.pushState(null, '', '')", urlOf('start#a')],
    ['an empty hash where there is none', "location.hash = ''", urlOf('start')],
    ['an empty hash after a hash', "location.hash = 'a'; location.hash = ''", urlOf('start#')],
    ['pushState to another origin', "try { history.pushState(null, '', 'https://other.example/') } catch (e) { e.name }", urlOf('start')]
  ]
  for (const [name, source, url] of cases) {
    await t.test(name, () => {
      const renderer = new Renderer()
      const page = renderer.openPage({ browserId: 4, url: urlOf('start') })
      page.eval(source)
      assert.deepEqual(page.eval('[location.href, document.URL, String(location)]'), [url, url, url])
      assert.deepEqual(recorded(renderer, () => page.release()), [releaseLine(4, url)])
      renderer.close()
    })
  }
})

// History::CanChangeToUrl: a document of an opaque origin (data:) or a
// local one (file:) may change its query and fragment; location.hash
// changes any document's fragment.
test('data: and file: documents change their query and fragment', async (t) => {
  const data = 'data:text/html,meeting'
  const file = 'file:///C:/meeting/index.html'
  const cases = [
    [data, `history.pushState(null, '', '${data}?room=2')`, `${data}?room=2`],
    [data, "history.replaceState(null, '', '#seat')", `${data}#seat`],
    [data, "location.hash = 'seat'", `${data}#seat`],
    [file, "history.pushState(null, '', '?room=2#top')", `${file}?room=2#top`],
    [file, "location.hash = '#top'", `${file}#top`],
    [file, "try { history.pushState(null, '', 'other.html') } catch (e) {}", file]
  ]
  for (const [start, source, url] of cases) {
    await t.test(`${start}: ${source}`, () => {
      const renderer = new Renderer()
      const page = renderer.openPage({ browserId: 4, url: start })
      page.eval(source)
      assert.equal(page.eval('location.href'), url)
      assert.deepEqual(recorded(renderer, () => page.release()), [releaseLine(4, url)])
      renderer.close()
    })
  }
})

// Blink's SecurityError for a URL that History::CanChangeToUrl refuses.
test('a history URL the document cannot change to throws Blink\'s SecurityError', () => {
  const refusal = (method, url, origin, documentUrl) => ['SecurityError',
    `Failed to execute '${method}' on 'History': A history state object with URL '${url}' ` +
    `cannot be created in a document with origin '${origin}' and URL '${documentUrl}'.`]
  const cases = [
    [urlOf('start'), "history.pushState(null, '', 'https://other.example/')",
      refusal('pushState', 'https://other.example/', 'https://meeting.example', urlOf('start'))],
    [urlOf('start'), "history.replaceState(null, '', 'https://guest@meeting.example/')",
      refusal('replaceState', 'https://guest@meeting.example/', 'https://meeting.example', urlOf('start'))],
    ['file:///C:/meeting/index.html', "history.pushState(null, '', 'other.html')",
      refusal('pushState', 'file:///C:/meeting/other.html', 'file://', 'file:///C:/meeting/index.html')],
    ['data:text/html,a', "history.pushState(null, '', 'data:text/html,b')",
      refusal('pushState', 'data:text/html,b', 'null', 'data:text/html,a')],
    [urlOf('start'), `history.pushState(null, '', 'https://other.example/${'x'.repeat(1100)}')`,
      refusal('pushState', `https://other.example/${'x'.repeat(489)}...${'x'.repeat(510)}`,
        'https://meeting.example', urlOf('start'))]
  ]
  const renderer = new Renderer()
  for (const [start, source, expected] of cases) {
    const page = renderer.openPage({ browserId: 4, url: start })
    assert.deepEqual(page.eval(`try { ${source} } catch (e) { [e.name, e.message] }`), expected, source)
    assert.equal(page.eval('location.href'), start)
    page.release()
  }
  renderer.close()
})

// As in Chromium, assigning to the window's history does nothing, and
// throws a TypeError in strict code.
test('history is a read-only accessor of the window', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 4, url: urlOf('start') })
  assert.deepEqual(page.eval(`history = null
    var strict = (function () {
      'use strict'
      try { history = 1 } catch (e) { return e instanceof TypeError }
    })()
    history.pushState(null, '', 'next')
    ;[strict, location.href]`), [true, urlOf('next')])
  renderer.close()
})

test('history and location answer as in Chromium', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 4, url: urlOf('start#top') })
  assert.deepEqual(page.eval(`var refused = null
    try { history.pushState(null, '', 'https://other.example/') } catch (e) { refused = e.name }
    var before = [location.hash, history.state]
    history.pushState({ n: 1 }, '', 'next')
    ;[refused, before, location.hash, history.state, location.href, document.location === location]`),
  ['SecurityError', ['#top', null], '', { n: 1 }, urlOf('next'), true])
  renderer.close()
})

test('pages have window, self and document, as every Chromium page does', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: urlOf('globals') })
  assert.deepEqual(page.eval(`window = null; document = null
    ;[window === globalThis, self === window, typeof document, document.URL,
      window.keloClient === keloClient, typeof window.keloClient.V8Execute]`),
  [true, true, 'object', urlOf('globals'), true, 'object'])
  // Page script that says window.onerror is heard.
  page.eval(`var heard = null
    window.onerror = function (message) { heard = message; return true }
    setTimeout(function () { throw new Error('late') })`)
  renderer.runTimers()
  assert.equal(page.eval('heard'), 'Uncaught Error: late')
  assert.equal(page.eval('self = 5; self'), 5, 'self can be replaced')
  renderer.close()
})
