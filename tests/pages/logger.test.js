'use strict'
// The page log: what a page gets back and what the worker's log holds.
const { describe, it, before, after } = require('node:test')
const assert = require('node:assert/strict')
const fs = require('node:fs')
const path = require('node:path')
const { Renderer } = require('../../platform/CefIntegration/host')
const { answerAndRecords } = require('./handlerRecords')

const { HANDLER_SOURCE } = require('../shared/logSources')

const record = (level, text) => ({ level, file: HANDLER_SOURCE, text })
const refusal = (funcName, count) => record('ERROR',
  `ExecuteLog, Invalid function parameters arguments, ${funcName}, arguments size:${count}`)

// A page call of keloClient.V8Execute.logger; |listSource| is page script.
const logger = (funcName, listSource) => (page) =>
  page.eval(`keloClient.V8Execute.logger(${JSON.stringify(funcName)}, ${listSource})`)
// A native call of another shape than the extension script makes.
const native = (...args) => (page) => page.callNative('KeloV8Execute', ...args)

describe('page log', () => {
  let renderer, page

  before(() => {
    renderer = new Renderer()
    page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/log' })
  })

  after(() => renderer.close())

  const run = (call) => answerAndRecords(renderer, page, call)

  // The log file as it is on disk.
  function logBytes () {
    return fs.readFileSync(path.join(renderer.logFolder, `worker.${process.pid}.log`))
  }

  const cases = [
    ['info writes the text as the whole record',
      logger('info', "['meeting joined']"), true, [record('INFO', 'meeting joined')]],
    ['debug writes an empty text',
      logger('debug', "['']"), true, [record('DEBUG', '')]],
    ['warning', logger('warning', "['slow network']"), true, [record('WARNING', 'slow network')]],
    ['error', logger('error', "['camera lost']"), true, [record('ERROR', 'camera lost')]],
    ['the text is not touched: backslashes, quotes, TAB, format marks',
      logger('info', JSON.stringify(['C:\\temp\\x "q" \'s\'\t<b>%s{}'])), true,
      [record('INFO', 'C:\\temp\\x "q" \'s\'\t<b>%s{}')]],

    ['two strings in the list are refused, counting native arguments',
      logger('info', "['a', 'b']"), false, [refusal('info', 3)]],
    ['an empty list is refused', logger('error', '[]'), false, [refusal('error', 3)]],
    ['a number is not turned into text',
      logger('warning', '[42]'), false, [refusal('warning', 3)]],
    ['a string in place of the list is refused',
      logger('warning', "'text'"), false, [refusal('warning', 3)]],
    ['an element whose getter throws is refused without an exception in the page',
      logger('info', "Object.defineProperty([], 0, { get () { throw new Error('no') } })"),
      false, [refusal('info', 3)]],

    ['a level name in other letter case is accepted silently',
      logger('Info', "['x']"), true, []],
    ['another word is accepted silently', logger('trace', "['x']"), true, []],
    ['an unknown name is accepted before its list is looked at',
      logger('trace', '42'), true, []],

    ['a recognised name without a list counts two native arguments',
      native('Tovrin4CEF.Logger', 'info'), false, [refusal('info', 2)]],
    ['an unknown name without a list is accepted silently',
      native('Tovrin4CEF.Logger', 'trace'), true, []],
    ['a fourth native argument is refused',
      native('Tovrin4CEF.Logger', 'debug', ['x'], 'more'), false, [refusal('debug', 4)]],
    ['a function name that is not a string',
      native('Tovrin4CEF.Logger', 5, ['x']), false,
      [record('ERROR', 'ExecuteLog, Invalid function parameters arguments size:3')]],
    ['the module alone',
      native('Tovrin4CEF.Logger'), false,
      [record('ERROR', 'ExecuteLog, Invalid function parameters arguments size:1')]]
  ]
  for (const [title, call, result, records] of cases) {
    it(title, () => {
      assert.deepEqual(run(call), { result, records })
    })
  }

  it('writes text outside ASCII as its UTF-8 bytes', () => {
    const text = 'Grüße aus Zürich 中文 😀'
    assert.deepEqual(run(logger('info', JSON.stringify([text]))),
      { result: true, records: [record('INFO', text)] })
    const line = Buffer.from(`): ${text}\n`, 'utf8')
    assert.ok(logBytes().includes(line), 'the record holds the UTF-8 bytes')
    assert.ok(line.includes(Buffer.from([0xc3, 0xbc])), 'ü is two bytes')
  })

  it('a CR LF in the text cannot start a record of its own', () => {
    const forged = '2026-01-01 00:00:00.000 1 1 ERROR forged(1): forged record'
    const { result, records } = run(logger('info', JSON.stringify([`ok\r\n${forged}`])))
    assert.equal(result, true)
    assert.deepEqual(records, [record('INFO', `ok\\x0d\\x0a${forged}`)])
    const lines = logBytes().toString('utf8').split('\n')
      .filter((line) => line.includes('forged record'))
    assert.equal(lines.length, 1)
    assert.ok(lines[0].endsWith(`: ok\\x0d\\x0a${forged}`))
  })
})
