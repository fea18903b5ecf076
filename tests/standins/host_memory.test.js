'use strict'
// What the renderer host keeps: nothing of a page that its caller dropped
// once the page is released, and nothing its pages left (console messages,
// local storage) once the renderer is closed, even while the caller still
// holds the renderer.
const { test } = require('node:test')
const assert = require('node:assert/strict')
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
