'use strict'
// Cost of a fire to one self-unregistering ("once") callback as the event
// table grows: the callback unregisters itself while the delivery runs, so
// the delivery ends by erasing the record it marked. That end should cost
// the same whatever else the table holds.
//
// For each size N the table holds N other names with one registration each;
// per fire the page registers its once callback again (not timed), then a
// FireEventByJSPass message fires it (timed). Figures are medians of several
// rounds; each size is compared with the smallest.
//
//   node bench/once_delivery.js
// (KELO_RENDERER_HOST_ADDON selects another build of the renderer host.)

require('./lib/help').answerHelp(__filename)

const { Renderer } = require('../platform/CefIntegration/host')
const { median } = require('./lib/median')

const SIZES = [1000, 10000, 100000]
const ROUNDS = 15
const FIRES_PER_ROUND = 50
const WARM_UP = 200

function measure (size) {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/once' })
  page.eval(`for (var i = 0; i < ${size}; i++) {
      keloClient.V8Execute.event('registerEvent', ['other' + i, function () {}])
    }
    var fired = 0
    function once () {
      fired += 1
      keloClient.V8Execute.event('unregisterEvent', ['once'])
    }
    function arm () { keloClient.V8Execute.event('registerEvent', ['once', once]) }`)
  const message = [{ eventname: 'once', param: null }]
  const fireOnce = () => {
    page.eval('arm()')
    const start = process.hrtime.bigint()
    renderer.sendProcessMessage(1, 'FireEventByJSPass', message)
    return Number(process.hrtime.bigint() - start)
  }
  for (let i = 0; i < WARM_UP; i++) fireOnce()
  const samples = []
  for (let round = 0; round < ROUNDS; round++) {
    let nanos = 0
    for (let i = 0; i < FIRES_PER_ROUND; i++) nanos += fireOnce()
    samples.push(nanos / FIRES_PER_ROUND)
  }
  const fired = page.eval('fired')
  renderer.close()
  if (fired !== WARM_UP + ROUNDS * FIRES_PER_ROUND) throw new Error(`the once callback ran ${fired} times`)
  return median(samples)
}

const rows = SIZES.map((size) => ({ size, nanos: measure(size) }))
console.log(`fire to one self-unregistering callback among N other names; ns per fire, median of ${ROUNDS} rounds`)
console.log('        N  ns per fire  against N=' + SIZES[0])
for (const row of rows) {
  console.log(`${String(row.size).padStart(9)}  ${row.nanos.toFixed(0).padStart(11)}` +
    `  ${(row.nanos / rows[0].nanos).toFixed(2).padStart(8)}x`)
}
