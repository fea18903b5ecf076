'use strict'
// Cost of the event bus per called registration, against the same callbacks
// called by a bare loop of V8 calls from native code in the same process
// (testing.callEach: enter the page's context, call each callback).
//
// 1,000 registrations under one name, 100 in each of 10 pages (contexts).
//   - page fire: one page fires the name with a small object (the script
//     turns it into JSON text; the bus hands each callback that text,
//     converted into its context), including the deferred call and the log
//     record; against the bare loop calling each page's 100 callbacks with
//     the same text;
//   - message fire: FireEventByJSPass with a 1 KB dictionary, which the bus
//     converts into each callback's context and writes into the log as JSON;
//     against the bare loop handing each callback a fresh copy of the same
//     object (JSON.parse of its text), which is what the conversion makes.
// Two callback bodies: one that counts, and one that reads the event as a
// page's listener would. Figures are medians of several rounds.
//
//   node bench/event_delivery.js
// (KELO_RENDERER_HOST_ADDON selects another build of the renderer host.)

require('./lib/help').answerHelp(__filename)

const { Renderer, testing } = require('../platform/CefIntegration/host')
const { median } = require('./lib/median')

const PAGES = 10
const PER_PAGE = 100
const CALLBACKS = PAGES * PER_PAGE
const ROUNDS = 15
const FIRES_PER_ROUND = 20

const BODIES = {
  counting: 'function (event) { count += 1 }',
  reading: "function (event) { count += (typeof event === 'string' ? JSON.parse(event) : event).n }"
}

// Nanoseconds per callback of |action|, which reaches every callback |times| times.
function nanosPerCallback (action, times) {
  const samples = []
  for (let round = 0; round < ROUNDS; round++) {
    const start = process.hrtime.bigint()
    for (let i = 0; i < times; i++) action()
    samples.push(Number(process.hrtime.bigint() - start) / (times * CALLBACKS))
  }
  return median(samples)
}

// A dictionary of about 1 KB of JSON text.
function kilobyteDictionary () {
  const dictionary = { n: 1 }
  for (let i = 0; Buffer.byteLength(JSON.stringify(dictionary)) < 1024; i++) {
    dictionary['key' + i] = { text: 'value ' + i, flag: i % 2 === 0, list: [i, i + 1] }
  }
  return dictionary
}

function measure (body) {
  const renderer = new Renderer()
  const pages = []
  for (let p = 0; p < PAGES; p++) {
    const page = renderer.openPage({ browserId: p + 1, url: `https://meeting.example/${p}` })
    page.eval(`var count = 0
      var callbacks = []
      for (var i = 0; i < ${PER_PAGE}; i++) {
        callbacks.push(${body})
        keloClient.V8Execute.event('registerEvent', ['bench', callbacks[i]])
      }`)
    pages.push(page)
  }
  const text = JSON.stringify({ n: 1 })
  const dictionary = kilobyteDictionary()
  const dictionaryText = JSON.stringify(dictionary)
  const firing = pages[0]

  const bare = () => {
    for (const page of pages) testing.callEach(page, 'callbacks', text, false)
  }
  const bareCopies = () => {
    for (const page of pages) testing.callEach(page, 'callbacks', dictionaryText, true)
  }
  const pageFire = () => {
    firing.eval("keloClient.V8Execute.event('fireEvent', ['bench', { n: 1 }])")
    renderer.runTimers()
  }
  const message = [{ eventname: 'bench', param: dictionary }]
  const messageFire = () => renderer.sendProcessMessage(1, 'FireEventByJSPass', message)

  const runs = { bare, pageFire, bareCopies, messageFire }
  for (let i = 0; i < 20; i++) Object.values(runs).forEach((run) => run())
  const figures = {}
  for (const [name, run] of Object.entries(runs)) figures[name] = nanosPerCallback(run, FIRES_PER_ROUND)
  renderer.close()
  return figures
}

const rows = Object.entries(BODIES).map(([name, body]) => ({ name, ...measure(body) }))
const ns = (value) => value.toFixed(0).padStart(8)
const ratio = (value) => `${value.toFixed(2)}x`.padStart(7)
console.log(`${CALLBACKS} registrations over ${PAGES} contexts; ns per called callback, median of ${ROUNDS} rounds`)
console.log('            small event (JSON text)          1 KB dictionary by message')
console.log('callback    bare loop  page fire   ratio     bare loop  message fire   ratio')
for (const r of rows) {
  console.log(`${r.name.padEnd(10)}  ${ns(r.bare)}   ${ns(r.pageFire)} ${ratio(r.pageFire / r.bare)}` +
    `    ${ns(r.bareCopies)}      ${ns(r.messageFire)} ${ratio(r.messageFire / r.bareCopies)}`)
}
