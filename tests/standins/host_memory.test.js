'use strict'
// What the renderer host keeps: nothing of a page that its caller dropped
// once the page is released, and nothing its pages left (console messages,
// local storage) once the renderer is closed, even while the caller still
// holds the renderer. And what V8 finishes after the host is cleaned up
// finds nothing freed.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const path = require('node:path')
const { Renderer } = require('../../platform/CefIntegration/host')
const { gc } = require('../shared/collector')

// Whether |ref|'s object is gone after a full collection. A WeakRef holds
// its object until the job that made or read it has ended.
async function collected (ref) {
  await new Promise((resolve) => setImmediate(resolve))
  gc()
  return ref.deref() === undefined
}

test('a page that its caller dropped goes once released, or once its renderer is closed', async () => {
  const renderer = new Renderer()
  // The main page of browser 1 takes its subframe along.
  const [released, subframe, open] = [[1, 'released'], [1, 'subframe'], [2, 'open']].map(([browserId, name]) => {
    const page = renderer.openPage({ browserId, url: `https://meeting.example/${name}` })
    page.eval(`console.log('${name}')`)
    return new WeakRef(page)
  })
  released.deref().release()
  assert.equal(await collected(released), true)
  assert.equal(await collected(subframe), true)
  assert.equal(await collected(open), false, 'a page still open is still served')
  renderer.close()
  assert.equal(await collected(open), true)
})

test("a closed renderer's local storage goes", async () => {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/store' })
  const MB = 1 << 20
  // A flat string, not a rope of a few cells.
  page.eval(`localStorage.setItem('big', 'x'.repeat(${64 * MB}).toUpperCase())`)
  gc()
  const holding = process.memoryUsage().heapUsed
  renderer.close()
  gc()
  assert.ok(holding - process.memoryUsage().heapUsed > 48 * MB,
    `${Math.round((holding - process.memoryUsage().heapUsed) / MB)} MB freed`)
})

// A collection that V8 starts itself (not gc(), which is forced) runs the
// second pass of its weak callbacks in a task, which Node may run after the
// environment's clean-up has unbound the host. A child process gets there:
// its pages' contexts collected, their second pass still to come, and the
// host cleaned up before it comes. A freed record touched then is what the
// sanitizers' build reports, and the child fails.
test("a page context's collection finished after the host's clean-up touches nothing freed", () => {
  const script = `
    const v8 = require('node:v8')
    const { Renderer, testing } = require(${JSON.stringify(path.resolve(__dirname, '../../platform/CefIntegration/host'))})
    const renderer = new Renderer()
    for (const browserId of [1, 2, 3]) {
      renderer.openPage({ browserId, url: 'https://meeting.example/p' + browserId }).eval('var kept = [1, 2, 3]')
    }
    renderer.close()
    // Every collection a full one, started by allocation.
    v8.setFlagsFromString('--gc-global')
    const contexts = () => v8.getHeapStatistics().number_of_native_contexts
    const before = contexts()
    const garbage = []
    while (contexts() >= before && garbage.length < 1e7) garbage.push({})
    const pending = testing.livePageContexts()
    testing.cleanUpNow()
    setImmediate(() => console.log(JSON.stringify({ pending, left: testing.livePageContexts() })))`
  const child = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' })
  assert.equal(child.status, 0, child.stderr)
  assert.deepEqual(JSON.parse(child.stdout), { pending: 3, left: 0 },
    'three contexts collected with their records still to drop, then none left')
})
