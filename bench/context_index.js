'use strict'
// What the per-context bookkeeping of the event table and the render object
// store costs and saves. Each figure against a baseline of the same run:
//   - the release of a page holding 10 entries while the other pages hold
//     N = 1k, 10k, 100k (baseline: N = 1k);
//   - 20k registrations under one name from one page (baseline: 20k each
//     under a name of its own, where a duplicate check has nothing to look
//     at);
// or, with --baseline <addon> (a build of the renderer host before a
// change), against that build only:
//   - the release of a page that holds all N = 100k entries;
//   - the memory that one entry (a registration and a render object) takes.
// Each build is measured in processes of its own; times are the fastest of
// several runs (the least disturbed by other work on the machine).
//
//   node bench/context_index.js [--baseline <addon>]
// (KELO_RENDERER_HOST_ADDON selects another build of the renderer host.)

require('./lib/help').answerHelp(__filename)

const { spawnSync } = require('node:child_process')
const path = require('node:path')

const SIZES = [1000, 10000, 100000]
const OTHER_PAGES = 100
const SMALL_PAGE_ENTRIES = 10
const RELEASES = 50
// Names per filled page: few enough that each has many registrations, many
// enough that a page's duplicate checks stay short.
const ENTRIES_PER_NAME = 10
const FULL_PAGE_ENTRIES = 100000
const FULL_PAGE_RUNS = 3
const ONE_NAME_REGISTRATIONS = 20000
const REGISTRATION_RUNS = 3
const MEMORY_ENTRIES = 100000

// Page script that makes |count| registrations (ENTRIES_PER_NAME under each
// name) and |count| render objects under keys starting with |prefix|; with
// |native| false it makes the same functions and objects and keeps them
// itself.
function fillScript (prefix, count, native = true) {
  const names = Math.max(1, Math.floor(count / ENTRIES_PER_NAME))
  const keep = native
    ? `keloClient.V8Execute.event('registerEvent', ['event' + (i % ${names}), f])
       keloClient.Meeting.setRenderObject('${prefix}.' + i, o)`
    : 'kept.push(f, o)'
  return `var kept = []
    for (var i = 0; i < ${count}; i++) {
      var f = function () {}
      var o = { i: i }
      ${keep}
    }`
}

function millisecondsOf (action) {
  const start = process.hrtime.bigint()
  action()
  return Number(process.hrtime.bigint() - start) / 1e6
}

function openPage (renderer, browserId) {
  return renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` })
}

// The release of a page holding SMALL_PAGE_ENTRIES of each kind while
// OTHER_PAGES pages hold |size| of each kind together.
function smallPageRelease (Renderer, size) {
  const renderer = new Renderer()
  for (let i = 0; i < OTHER_PAGES; i++) {
    openPage(renderer, i + 1).eval(fillScript(`other${i}`, size / OTHER_PAGES))
  }
  const times = []
  for (let i = 0; i < RELEASES; i++) {
    const page = openPage(renderer, 1000 + i)
    page.eval(fillScript(`small${i}`, SMALL_PAGE_ENTRIES))
    times.push(millisecondsOf(() => page.release({ frame: false })))
  }
  renderer.close()
  return Math.min(...times)
}

// The release of a page that holds every entry of the renderer.
function fullPageRelease (Renderer) {
  const times = []
  for (let run = 0; run < FULL_PAGE_RUNS; run++) {
    const renderer = new Renderer()
    const page = openPage(renderer, 1)
    page.eval(fillScript('all', FULL_PAGE_ENTRIES))
    times.push(millisecondsOf(() => page.release({ frame: false })))
    renderer.close()
  }
  return Math.min(...times)
}

// Registrations from one page, under one name or each under its own.
function registrations (Renderer, oneName) {
  const times = []
  for (let run = 0; run < REGISTRATION_RUNS; run++) {
    const renderer = new Renderer()
    const page = openPage(renderer, 1)
    const name = oneName ? "'one'" : "'name' + i"
    times.push(millisecondsOf(() => page.eval(`for (var i = 0; i < ${ONE_NAME_REGISTRATIONS}; i++) {
      keloClient.V8Execute.event('registerEvent', [${name}, function () {}])
    }`)))
    renderer.close()
  }
  return Math.min(...times)
}

// The resident memory a page's filling adds, after a full collection.
function residentGrowth (Renderer, native) {
  const v8 = require('node:v8')
  const vm = require('node:vm')
  v8.setFlagsFromString('--expose-gc')
  const gc = vm.runInNewContext('gc')
  const renderer = new Renderer()
  const page = openPage(renderer, 1)
  gc()
  const before = process.memoryUsage().rss
  page.eval(fillScript('memory', MEMORY_ENTRIES, native))
  gc()
  return process.memoryUsage().rss - before
}

// Runs one measure in a fresh process with |addon|; answers its figure.
function measureIn (addon, measure, ...args) {
  const child = spawnSync(process.execPath, [__filename, '--measure', measure, ...args.map(String)], {
    env: { ...process.env, KELO_RENDERER_HOST_ADDON: addon },
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
    maxBuffer: 64 * 1024 * 1024
  })
  if (child.status !== 0) throw new Error(`${measure} ended with ${child.status ?? child.signal}`)
  return Number(child.stdout.trim().split('\n').at(-1))
}

function measureHere (measure, args) {
  const { Renderer } = require('../platform/CefIntegration/host')
  const figures = {
    small: () => smallPageRelease(Renderer, Number(args[0])),
    full: () => fullPageRelease(Renderer),
    registrations: () => registrations(Renderer, args[0] === 'one'),
    memory: () => residentGrowth(Renderer, args[0] === 'native')
  }
  console.log(figures[measure]())
}

function format (ms) {
  return ms < 1 ? `${(ms * 1000).toFixed(1)} us` : `${ms.toFixed(2)} ms`
}

// Bytes per entry: what registering and storing add to the page's own
// functions and objects.
function bytesPerEntry (addon) {
  return (measureIn(addon, 'memory', 'native') - measureIn(addon, 'memory', 'bare')) / MEMORY_ENTRIES
}

function inRun (addon) {
  console.log(`Release of a page holding ${SMALL_PAGE_ENTRIES} entries, the others holding N:`)
  const small = SIZES.map((size) => ({ size, ms: measureIn(addon, 'small', size) }))
  for (const { size, ms } of small) {
    console.log(`small page  ${String(size).padStart(7)}  ${format(ms).padStart(10)}  ` +
      `${(ms / small[0].ms).toFixed(2)}x`)
  }
  const [oneName, ownNames] = ['one', 'own'].map((form) => measureIn(addon, 'registrations', form))
  console.log(`${ONE_NAME_REGISTRATIONS} registrations from one page, each under a name of its own, under one name:`)
  console.log(`one name  ${ONE_NAME_REGISTRATIONS}  ${format(ownNames)}  ${format(oneName)}  ` +
    `${(oneName / ownNames).toFixed(2)}x`)
}

function againstBaseline (addon, baselineAddon) {
  console.log(`Against the baseline build ${baselineAddon}:`)
  const [full, fullBefore] = [addon, baselineAddon].map((build) => measureIn(build, 'full'))
  console.log(`full page  ${FULL_PAGE_ENTRIES}  ${format(fullBefore)}  ${format(full)}  ` +
    `${(full / fullBefore).toFixed(2)}x`)
  const [bytes, bytesBefore] = [addon, baselineAddon].map(bytesPerEntry)
  console.log(`memory per entry  ${MEMORY_ENTRIES}  ${bytesBefore.toFixed(0)} B  ${bytes.toFixed(0)} B  ` +
    `${(bytes / bytesBefore).toFixed(2)}x`)
}

const addon = path.resolve(process.env.KELO_RENDERER_HOST_ADDON ||
  path.join(__dirname, '..', 'build', 'host', 'bin', 'kelo_renderer_host.node'))
const measureFlag = process.argv.indexOf('--measure')
const baselineFlag = process.argv.indexOf('--baseline')
if (measureFlag >= 0) {
  measureHere(process.argv[measureFlag + 1], process.argv.slice(measureFlag + 2))
} else if (baselineFlag >= 0) {
  againstBaseline(addon, path.resolve(process.argv[baselineFlag + 1]))
} else {
  inRun(addon)
}
