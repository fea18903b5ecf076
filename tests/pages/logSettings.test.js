'use strict'
// The worker's own log settings, as the renderer host runs them: what a page
// logs reaches the process's file whatever its level or length, and each
// record is there when the page's call returns; the file alone gets it, and
// turns at 10 MiB; logs older than ten days go at start-up.
const { describe, it, test, before, after } = require('node:test')
const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const { Renderer } = require('../../platform/CefIntegration/host')
const { HANDLER_SOURCE } = require('../shared/logSources')

// Longer than any bound a log library would put on one message.
const LONG_TEXT = 'meeting '.repeat(16 * 1024)

describe("the worker's log settings", () => {
  let renderer, page

  before(() => {
    renderer = new Renderer()
    page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/settings' })
  })

  after(() => renderer.close())

  // The records of this process's one file, read straight after the call.
  function loggedAtOnce (level, text) {
    page.eval(`keloClient.V8Execute.logger(${JSON.stringify(level)}, [${JSON.stringify(text)}])`)
    const file = path.join(renderer.logFolder, `worker.${process.pid}.log`)
    return fs.readFileSync(file, 'utf8').split('\n')
      .filter((line) => line.includes(`${HANDLER_SOURCE}(`) && line.endsWith(`: ${text}`))
  }

  const cases = [
    ['a debug record is written: no level is left out', 'debug', 'camera warming up', 'DEBUG'],
    ['an info record', 'info', 'meeting joined', 'INFO'],
    ['a long message is written whole', 'warning', LONG_TEXT, 'WARNING']
  ]
  for (const [title, level, text, written] of cases) {
    it(title, () => {
      const lines = loggedAtOnce(level, text)
      assert.equal(lines.length, 1, 'one record, in the file when the call returns')
      assert.match(lines[0], new RegExp(`^\\S+ \\S+ ${process.pid} \\d+ ${written} `))
    })
  }

  it('keeps one file per process, named by its process id', () => {
    assert.deepEqual(fs.readdirSync(renderer.logFolder), [`worker.${process.pid}.log`])
  })
})

// Half a day either side of the ten days the worker keeps logs for.
test("start-up removes other workers' logs older than ten days", () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-retention-'))
  const ages = { 'worker.101.log': 9.5, 'worker.102.log': 10.5 }
  for (const [name, days] of Object.entries(ages)) {
    const file = path.join(folder, name)
    fs.writeFileSync(file, 'an older worker\n')
    const written = new Date(Date.now() - days * 24 * 3600 * 1000)
    fs.utimesSync(file, written, written)
  }
  try {
    new Renderer({ logFolder: folder }).close()
    assert.deepEqual(fs.readdirSync(folder).sort(), ['worker.101.log', `worker.${process.pid}.log`].sort())
  } finally {
    fs.rmSync(folder, { recursive: true, force: true })
  }
})

// A record of a little less than 1 MiB: nine fit in one file of 10 MiB,
// eleven do not.
test('the log turns to a new file past 10 MiB', () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/size' })
  const writeRecords = (count) => page.eval(`for (let i = 0; i < ${count}; ++i) {
    keloClient.V8Execute.logger('info', ['x'.repeat(1024 * 1024 - 1024)])
  }`)
  const current = `worker.${process.pid}.log`
  writeRecords(9)
  assert.deepEqual(fs.readdirSync(renderer.logFolder), [current])
  writeRecords(2)
  assert.deepEqual(fs.readdirSync(renderer.logFolder).sort(), [current, `worker.${process.pid}.1.log`].sort())
  renderer.close()
})

test('records go to the file alone, none to the standard error', () => {
  const host = require.resolve('../../platform/CefIntegration/host')
  const script = `const { Renderer } = require(${JSON.stringify(host)})
    const renderer = new Renderer()
    renderer.openPage({ browserId: 1, url: 'https://meeting.example/quiet' })
      .eval("keloClient.V8Execute.logger('error', ['meeting lost'])")
    renderer.close()`
  const child = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' })
  assert.equal(child.status, 0, child.stderr)
  assert.doesNotMatch(child.stderr, /meeting lost|OnWebKitInitialized/)
})
