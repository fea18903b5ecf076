'use strict'
// Every way page or process-message text reaches a log record, and the
// checks of the records it writes: what the tests of record fields share.
const assert = require('node:assert/strict')
const fs = require('node:fs')
const path = require('node:path')

const { RAW_FORBIDDEN, readBack } = require('../shared/recordFields')

const range = (first, last) =>
  Array.from({ length: last - first + 1 }, (_, i) => String.fromCodePoint(first + i)).join('')

const CHARACTER_CLASSES = {
  'C0 controls but TAB': range(0x00, 0x08) + range(0x0a, 0x1f),
  DEL: '\x7f',
  'C1 controls, NEL among them': range(0x80, 0x9f),
  'line and paragraph separators': '\u2028\u2029',
  'bidirectional embeddings and overrides': range(0x202a, 0x202e),
  'bidirectional isolates': range(0x2066, 0x2069),
  'zero-width characters and direction marks': range(0x200b, 0x200f),
  'word joiner and invisible operators': range(0x2060, 0x2064),
  'Arabic letter mark': '\u061c',
  'byte order mark': '\ufeff'
}

// A page's text as page script source.
const literal = (text) => JSON.stringify(text)

let pageCount = 0
// A page of its own for one path, so that each path's records stand apart.
function freshPage (renderer, url = 'https://meeting.example/fields') {
  return renderer.openPage({ browserId: 7, url: `${url}#${++pageCount}` })
}

// Each path writes |text| into one or more records the way a page or the
// browser process can make the worker do it.
const PAGE_TEXT_PATHS = {
  'page log text': (renderer, text) => {
    freshPage(renderer).eval(`keloClient.V8Execute.logger('info', [${literal(text)}])`)
  },
  'event name: register, fire, unregister': (renderer, text) => {
    const page = freshPage(renderer)
    page.eval(`keloClient.V8Execute.event('registerEvent', [${literal(text)}, function () {}])`)
    page.eval(`keloClient.V8Execute.event('fireEvent', [${literal(text)}, 1])`)
    renderer.runTimers()
    page.eval(`keloClient.V8Execute.event('unregisterEvent', [${literal(text)}])`)
  },
  'render object key: set, get, release, delete': (renderer, text) => {
    const page = freshPage(renderer)
    for (const call of ['setRenderObject(key, {})', 'getRenderObject(key)', 'releaseRenderObject(key)',
      'deleteRenderObject(key)', 'deleteRenderObject(key)']) {
      page.eval(`var key = ${literal(text)}; keloClient.Meeting.${call}`)
    }
  },
  'peer event name': (renderer, text) => {
    freshPage(renderer).eval(`keloClient.Meeting.fireEventToZuvo(${literal(text)})`)
  },
  'FireEventByJSPass event name and parameter': (renderer, text) => {
    const page = freshPage(renderer)
    page.eval(`keloClient.V8Execute.event('registerEvent', [${literal(text)}, function () {}])`)
    renderer.sendProcessMessage(7, 'FireEventByJSPass', [{ eventname: text, param: { [text]: [text] } }])
  },
  'process message name': (renderer, text) => {
    renderer.sendProcessMessage(7, text, [])
  },
  'function name of a refused call': (renderer, text) => {
    freshPage(renderer).eval(`keloClient.V8Execute.zuvo(${literal(text)}, [])`)
  },
  'module and function name of a call without a page': (renderer, text) => {
    renderer.executeOutsideContext('KeloV8Execute', [text, text])
  },
  'context release: event name, render object key, frame URL': (renderer, text) => {
    const page = freshPage(renderer, `https://meeting.example/release?${text}`)
    page.eval(`keloClient.V8Execute.event('registerEvent', [${literal(text)}, function () {}])`)
    page.eval(`keloClient.Meeting.setRenderObject(${literal(text)}, {})`)
    page.release()
  }
}

// The lines of the renderer's log that |action| writes, as the file holds
// them.
function linesWrittenBy (renderer, action) {
  const file = path.join(renderer.logFolder, `worker.${process.pid}.log`)
  const read = () => fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : ''
  const before = read().length
  action()
  const written = read().slice(before)
  assert.ok(written.endsWith('\n'), 'every record ends its line')
  return written.slice(0, -1).split('\n')
}

// 2026-12-16 23:01:02.123 4242 4243 INFO src\X(217): text
const RECORD_LINE = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \d+ \d+ (?:DEBUG|INFO|WARNING|ERROR) [^(]+\(\d+\): (.*)$/su

// Checks that each line |lines| holds is one whole record with no forbidden
// character raw, and that some record reads back to hold |text|; answers the
// records' texts.
function assertHarmlessRecords (lines, text) {
  const texts = lines.map((line) => {
    assert.match(line, RECORD_LINE, 'a line that is no record of its own')
    assert.doesNotMatch(line, RAW_FORBIDDEN, `a raw character in ${JSON.stringify(line)}`)
    return RECORD_LINE.exec(line)[1]
  })
  assert.ok(texts.some((recordText) => readBack(recordText).includes(text)),
    `no record reads back to ${JSON.stringify(text)}: ${JSON.stringify(texts)}`)
  return texts
}

// Writes a text of each character class through |write| and checks the
// records that each writes.
function assertEveryClassHarmless (renderer, write) {
  for (const [className, characters] of Object.entries(CHARACTER_CLASSES)) {
    const text = `<${className}:${characters}>`
    assertHarmlessRecords(linesWrittenBy(renderer, () => write(renderer, text)), text)
  }
}

module.exports = {
  PAGE_TEXT_PATHS,
  assertEveryClassHarmless,
  assertHarmlessRecords,
  linesWrittenBy
}
