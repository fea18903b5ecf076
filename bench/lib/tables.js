'use strict'
// Reads the figures out of what each benchmark prints. Every parser returns
// rows { what, baseline, measured, ratio }: the baseline and measured
// figures as text with their unit, the ratio measured / baseline as a
// number. A parser that finds no figures throws, naming the benchmark.

const NUMBER = String.raw`(\d+(?:\.\d+)?)`

function rowsOf (name, output, pattern, toRow) {
  const rows = []
  for (const line of output.split('\n')) {
    const match = pattern.exec(line.trim())
    if (match) rows.push(...[].concat(toRow(match)))
  }
  if (rows.length === 0) throw new Error(`no figures in the output of ${name}`)
  return rows
}

const ns = (value) => `${value} ns`

// native_call.js: "<arguments>  <bare> <cef> <ratio>", ns per call.
function nativeCall (output) {
  const pattern = new RegExp(`^(.*?)\\s+${NUMBER}\\s+${NUMBER}\\s+${NUMBER}$`)
  return rowsOf('native_call.js', output, pattern, ([, shape, bare, cef]) => ({
    what: `native call, ${shape}: CefV8Handler against bare V8 (per call)`,
    baseline: ns(bare),
    measured: ns(cef),
    ratio: Number(cef) / Number(bare)
  }))
}

// event_delivery.js: "<body> <bare> <page fire> <ratio>x <bare copies>
// <message fire> <ratio>x", ns per called callback.
function eventDelivery (output) {
  const pattern = new RegExp(`^(\\w+)\\s+${NUMBER}\\s+${NUMBER}\\s+${NUMBER}x` +
    `\\s+${NUMBER}\\s+${NUMBER}\\s+${NUMBER}x$`)
  return rowsOf('event_delivery.js', output, pattern,
    ([, body, bare, pageFire, , bareCopies, messageFire]) => [
      {
        what: `event delivery, ${body} callback: page fire against a bare loop (per callback)`,
        baseline: ns(bare),
        measured: ns(pageFire),
        ratio: Number(pageFire) / Number(bare)
      },
      {
        what: `event delivery, ${body} callback: 1 KB message fire against a bare loop of copies (per callback)`,
        baseline: ns(bareCopies),
        measured: ns(messageFire),
        ratio: Number(messageFire) / Number(bareCopies)
      }
    ])
}

// context_release.js: "<N> <holding> [<ratio>x] <empty> [<ratio>x]", times
// in us or ms; rows compare each size with the one before (10 times fewer).
function contextRelease (output) {
  const time = `${NUMBER} (us|ms)`
  const pattern = new RegExp(`^(\\d+)\\s+${time}\\s+(?:${NUMBER}x\\s+)?${time}(?:\\s+${NUMBER}x)?$`)
  const sizes = rowsOf('context_release.js', output, pattern, (m) => ({
    size: Number(m[1]),
    holding: { text: `${m[2]} ${m[3]}`, ms: toMilliseconds(m[2], m[3]) },
    empty: { text: `${m[5]} ${m[6]}`, ms: toMilliseconds(m[5], m[6]) }
  }))
  const rows = []
  for (let i = 1; i < sizes.length; i++) {
    const [before, after] = [sizes[i - 1], sizes[i]]
    for (const [key, held] of [['holding', 'holding 1%'], ['empty', 'holding nothing']]) {
      rows.push({
        what: `clean-up scaling, context ${held}: release at N=${after.size} against N=${before.size}`,
        baseline: before[key].text,
        measured: after[key].text,
        ratio: after[key].ms / before[key].ms
      })
    }
  }
  return rows
}

// context_index.js: "small page <N> <time> <ratio>x" rows compare each N
// with the first; "one name <count> <own names> <one name> <ratio>x"; with
// a baseline build, "full page <N> <before> <after> <ratio>x" and
// "memory per entry <N> <before> B <after> B <ratio>x".
function contextIndex (output) {
  const time = `${NUMBER} (us|ms)`
  const small = []
  const rows = []
  const patterns = [
    [new RegExp(`^small page\\s+(\\d+)\\s+${time}\\s+${NUMBER}x$`), (m) => {
      small.push({ size: m[1], text: `${m[2]} ${m[3]}`, ms: toMilliseconds(m[2], m[3]) })
    }],
    [new RegExp(`^one name\\s+(\\d+)\\s+${time}\\s+${time}\\s+${NUMBER}x$`), (m) => rows.push({
      what: `${m[1]} registrations from one page: under one name against each under a name of its own (all of them)`,
      baseline: `${m[2]} ${m[3]}`,
      measured: `${m[4]} ${m[5]}`,
      ratio: toMilliseconds(m[4], m[5]) / toMilliseconds(m[2], m[3]),
      target: null
    })],
    [new RegExp(`^full page\\s+(\\d+)\\s+${time}\\s+${time}\\s+${NUMBER}x$`), (m) => rows.push({
      what: `release of a page holding all ${m[1]} registrations and ${m[1]} render objects: this build against the baseline build`,
      baseline: `${m[2]} ${m[3]}`,
      measured: `${m[4]} ${m[5]}`,
      ratio: toMilliseconds(m[4], m[5]) / toMilliseconds(m[2], m[3]),
      target: 1.0
    })],
    [new RegExp(`^memory per entry\\s+(\\d+)\\s+${NUMBER} B\\s+${NUMBER} B\\s+${NUMBER}x$`), (m) => rows.push({
      what: `memory per entry (a registration and a render object, ${m[1]} of each, beyond the page's own functions and objects): this build against the baseline build`,
      baseline: `${m[2]} B`,
      measured: `${m[3]} B`,
      ratio: Number(m[3]) / Number(m[2]),
      target: null
    })]
  ]
  for (const line of output.split('\n')) {
    for (const [pattern, take] of patterns) {
      const match = pattern.exec(line.trim())
      if (match) take(match)
    }
  }
  const smallRows = small.slice(1).map((after) => ({
    what: `release of a page holding 10 registrations and 10 render objects: other pages holding N=${after.size} against N=${small[0].size}`,
    baseline: small[0].text,
    measured: after.text,
    ratio: after.ms / small[0].ms
  }))
  if (smallRows.length + rows.length === 0) throw new Error('no figures in the output of context_index.js')
  return [...smallRows, ...rows]
}

function toMilliseconds (value, unit) {
  return unit === 'us' ? Number(value) / 1000 : Number(value)
}

// once_delivery.js: "<N> <ns per fire> <ratio>x"; rows compare each size
// with the first (smallest).
function onceDelivery (output) {
  const pattern = new RegExp(`^(\\d+)\\s+${NUMBER}\\s+${NUMBER}x$`)
  const sizes = rowsOf('once_delivery.js', output, pattern, ([, size, nanos]) => ({ size, nanos }))
  return sizes.slice(1).map((after) => ({
    what: `fire to one self-unregistering callback: ${after.size} other names against ${sizes[0].size} (per fire)`,
    baseline: ns(Number(sizes[0].nanos).toFixed(0)),
    measured: ns(Number(after.nanos).toFixed(0)),
    ratio: Number(after.nanos) / Number(sizes[0].nanos)
  }))
}

// log_record_bench: "ns per record: spdlog <ns>  LogManager <ns>  ratio <r>".
function logRecord (output) {
  const pattern = new RegExp(`ns per record: spdlog ${NUMBER}\\s+LogManager ${NUMBER}`)
  return rowsOf('log_record_bench', output, pattern, ([, spdlog, logManager]) => ({
    what: 'log record through LogManager (worker\'s settings) against spdlog directly (per record)',
    baseline: ns(Number(spdlog).toFixed(0)),
    measured: ns(Number(logManager).toFixed(0)),
    ratio: Number(logManager) / Number(spdlog)
  }))
}

// log_record_bench: "ns per page text record: as given <ns>  through
// RecordField <ns>  ratio <r>".
function pageTextRecord (output) {
  const pattern = new RegExp(`ns per page text record: as given ${NUMBER}\\s+through RecordField ${NUMBER}`)
  return rowsOf('log_record_bench', output, pattern, ([, asGiven, field]) => ({
    what: 'page log record of an ordinary page text through RecordField against the same record with the text as given (per record)',
    baseline: ns(Number(asGiven).toFixed(0)),
    measured: ns(Number(field).toFixed(0)),
    ratio: Number(field) / Number(asGiven)
  }))
}

// startup.js: "<floor> <floor ms> <worker ms> <ratio>", one line per floor,
// or "not measured: <why>".
const STARTUP_FLOORS = {
  'minimal program': 'a minimal program',
  'minimal program, system calls': 'a minimal program making the system calls the worker must ' +
    '(log folder lookup and creation, DPI awareness, loading dbghelp and rpcrt4; in a session, ' +
    'opening its crash server\'s pipe)'
}

const STARTUP_WINE = { win32: '32-bit wine', win64: 'wine64' }

// What a benchmark prints where this machine cannot run it.
class NotMeasured extends Error {}

// The rows of workers started by a browser process, against the
// system-calls floor started the same way. A worker registers with a running
// server in one message and waits for no answer; the first worker of a
// session starts its server on a thread of its own and waits only, at its
// end, for a start still under way: that row is measured, with no target.
const STARTUP_SESSION_ROWS = {
  'in a session, server running': 'that finds its session\'s crash server running',
  'in a session, starting server': 'that must start its session\'s crash server'
}

// A worker that finds its server running pays for one message more than the
// floor, which opens the pipe too.
const SESSION_ROW_TARGETS = {
  'in a session, server running': { target: 1.2 },
  'in a session, starting server': { target: null }
}

function startup (output, arch) {
  const notMeasured = /^not measured: (.*)$/m.exec(output)
  if (notMeasured) throw new NotMeasured(notMeasured[1])
  const floors = [...Object.keys(STARTUP_FLOORS), ...Object.keys(STARTUP_SESSION_ROWS)].join('|')
  const pattern = new RegExp(`^(${floors})\\s+${NUMBER}\\s+${NUMBER}\\s+${NUMBER}$`)
  const against = (row) => STARTUP_FLOORS[row]
    ? `against ${STARTUP_FLOORS[row]}`
    : `${STARTUP_SESSION_ROWS[row]}, against ${STARTUP_FLOORS['minimal program, system calls']}, both started by a browser process`
  return rowsOf('startup.js', output, pattern, ([, floor, floorMs, worker]) => ({
    what: `start-up under ${STARTUP_WINE[arch]}: ${arch} worker (gpu-process) ${against(floor)}`,
    baseline: `${floorMs} ms`,
    measured: `${worker} ms`,
    ratio: Number(worker) / Number(floorMs),
    ...SESSION_ROW_TARGETS[floor]
  }))
}

module.exports = {
  nativeCall,
  eventDelivery,
  onceDelivery,
  contextRelease,
  contextIndex,
  logRecord,
  pageTextRecord,
  startup,
  NotMeasured
}
