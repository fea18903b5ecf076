'use strict'
// Page and process-message text in the worker's log: whatever it holds, each
// record stays one line that shows what it holds, and reads back to it.
const { describe, it, before, after } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { PAGE_TEXT_PATHS, assertEveryClassHarmless, assertHarmlessRecords, linesWrittenBy } =
  require('./pageTextRecords')
const { readBack } = require('../shared/recordFields')

describe('page text in records', () => {
  let renderer

  before(() => {
    renderer = new Renderer()
  })

  after(() => renderer.close())

  for (const [pathName, write] of Object.entries(PAGE_TEXT_PATHS)) {
    it(`${pathName}: every character class stays escaped on one line`, () => {
      assertEveryClassHarmless(renderer, write)
    })
  }

  it('a page\'s own "\\x0d\\x0a" reads back as itself, a real CR LF as CR LF', () => {
    const written = '\\x0d\\x0a'
    const real = '\r\n'
    for (const [pathName, write] of Object.entries(PAGE_TEXT_PATHS)) {
      const recordsOf = (text) =>
        assertHarmlessRecords(linesWrittenBy(renderer, () => write(renderer, `<${text}>`)), `<${text}>`)
      const writtenRecords = recordsOf(written).map(readBack).join('\n')
      assert.ok(!writtenRecords.includes(`<${real}>`), `${pathName}: the page's text reads as CR LF`)
      const realRecords = recordsOf(real).map(readBack).join('\n')
      assert.ok(!realRecords.includes(`<${written}>`), `${pathName}: CR LF reads as the page's text`)
    }
  })

  it('the page log keeps ordinary text as it is, Windows paths included', () => {
    const text = 'C:\\Users\\kelo\\xtra share\\\\server\\u\\ "q" \'s\'\t<b>%s{} Grüße 中文 😀'
    const lines = linesWrittenBy(renderer, () => PAGE_TEXT_PATHS['page log text'](renderer, text))
    assert.deepEqual(assertHarmlessRecords(lines, text), [text])
  })
})
