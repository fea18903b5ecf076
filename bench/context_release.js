'use strict'
// Cost of one context release (OnContextReleased) as the process grows.
//
// For each size N the renderer process holds N event registrations and N
// render objects, spread evenly over 100 pages, so that each released
// context holds 1% of both. Two figures per size, each the fastest of
// several releases (the least disturbed by other work on the machine):
//   - a context holding 1%: the walk of both tables plus the removal and
//     the log records of what it held;
//   - a context holding nothing: the walk alone (one IsSame per item).
// Linear growth shows as a ratio near 10 between neighbouring sizes.
//
//   node bench/context_release.js
// (KELO_RENDERER_HOST_ADDON selects another build of the renderer host.)

require('./lib/help').answerHelp(__filename)

const { Renderer } = require('../platform/CefIntegration/host')

const SIZES = [1000, 10000, 100000]
const HOLDING_PAGES = 100
const RELEASES = 15
const EVENT_NAMES = 100

function fillPage (page, pageIndex, count) {
  page.eval(`for (var i = 0; i < ${count}; i++) {
    keloClient.V8Execute.event('registerEvent',
      ['event' + (i % ${EVENT_NAMES}), function () {}])
    keloClient.Meeting.setRenderObject('page${pageIndex}.' + i, { i: i })
  }`)
}

function millisecondsOf (action) {
  const start = process.hrtime.bigint()
  action()
  return Number(process.hrtime.bigint() - start) / 1e6
}

function measure (size) {
  const renderer = new Renderer()
  const open = (browserId) =>
    renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` })
  const holding = []
  for (let i = 0; i < HOLDING_PAGES; i++) {
    const page = open(i + 1)
    fillPage(page, i, size / HOLDING_PAGES)
    holding.push(page)
  }
  const empty = Array.from({ length: RELEASES }, (_, i) => open(1000 + i))

  // Alternate, so that both see the same table sizes.
  const holdingTimes = []
  const emptyTimes = []
  for (let i = 0; i < RELEASES; i++) {
    emptyTimes.push(millisecondsOf(() => empty[i].release()))
    holdingTimes.push(millisecondsOf(() => holding[i].release()))
  }
  renderer.close()
  return { holding: Math.min(...holdingTimes), empty: Math.min(...emptyTimes) }
}

function format (ms) {
  return ms < 1 ? `${(ms * 1000).toFixed(1)} us` : `${ms.toFixed(2)} ms`
}

const rows = SIZES.map((size) => ({ size, ...measure(size) }))
console.log('N (registrations and render objects), time per release:')
console.log('        N  holding 1%    ratio  holding nothing    ratio')
rows.forEach((row, i) => {
  const before = rows[i - 1]
  const ratio = (key) => (before ? `${(row[key] / before[key]).toFixed(1)}x` : '')
  console.log(`${String(row.size).padStart(9)}  ${format(row.holding).padStart(10)}` +
    `  ${ratio('holding').padStart(7)}  ${format(row.empty).padStart(15)}  ${ratio('empty').padStart(7)}`)
})
