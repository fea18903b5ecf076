'use strict'
// Cost of a native call from page script through CefRegisterExtension and
// CefV8Handler::Execute, against a bare V8 native function doing the same
// work (read the first argument as text, answer a boolean) in the same
// page. Both run in a loop inside the page; figures are medians.
//
//   node bench/native_call.js
// (KELO_RENDERER_HOST_ADDON selects another build of the renderer host.)

require('./lib/help').answerHelp(__filename)

const { Renderer, testing } = require('../platform/CefIntegration/host')
const { median } = require('./lib/median')

const CALLS = 200000
const ROUNDS = 15

// The argument shapes of the worker's calls: none, and (module, function,
// list) as keloClient's wrappers pass them.
const SHAPES = {
  'no arguments': '',
  'module, name, list': "'Tovrin4CEF.Logger', 'info', list"
}

function nanosPerCall (page, fn, args) {
  page.eval(`function run_${fn} () {
    for (var i = 0; i < ${CALLS}; i++) ${fn}(${args})
  }`)
  page.eval(`run_${fn}()`)
  const samples = []
  for (let round = 0; round < ROUNDS; round++) {
    const start = process.hrtime.bigint()
    page.eval(`run_${fn}()`)
    samples.push(Number(process.hrtime.bigint() - start) / CALLS)
  }
  return median(samples)
}

const renderer = new Renderer({ scriptResource: false })
testing.installBench(renderer)
const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/bench' })
testing.exposeBareNative(page, 'keloBenchBare')
page.eval("var list = ['text']")

console.log(`ns per native call (median of ${ROUNDS} rounds of ${CALLS} calls)`)
console.log('arguments             bare V8   CefV8Handler   ratio')
for (const [name, args] of Object.entries(SHAPES)) {
  const bare = nanosPerCall(page, 'keloBenchBare', args)
  const cef = nanosPerCall(page, 'keloBenchCef', args)
  console.log(`${name.padEnd(20)}  ${bare.toFixed(1).padStart(7)}   ${cef.toFixed(1).padStart(12)}   ${(cef / bare).toFixed(2).padStart(5)}`)
}
renderer.close()
