'use strict'
// Shared by the property tests: the run count, the renderer and pages that a
// case runs in, texts as the log shows them, and value generators.
const fc = require('fast-check')
const { Renderer } = require('../../platform/CefIntegration/host')
const { HANDLER_SOURCE, ZUVO_SOURCE } = require('../shared/logSources')
const { RAW_FORBIDDEN } = require('../shared/recordFields')

const RUNS = Number(process.env.KELO_PROPERTY_RUNS || 10000)
// records() reads the whole log each time: a renderer serves this many cases
// and then makes way for a fresh one, so that each read stays short.
const CASES_PER_RENDERER = 10

// fc.assert with the run count; the thrown error carries the seed, the
// shrunk counterexample and the failing assertion, which node:test prints.
function check (property) {
  fc.assert(property, { numRuns: RUNS, includeErrorInReport: true })
}

// The renderer and pages that one case runs in. Each case starts from empty
// tables: the pages of the case before are released, which takes their
// registrations and values with them. A renderer serves a few cases, so
// that each read of its log stays short; after a failing case a new one
// is made, so that shrinking starts from a known state.
class Bench {
  constructor () {
    this.renderer = null
    this.world = null
    this.cases = 0
  }

  // The next case's world: |setup(renderer, previous)| opens its pages
  // and answers { pages, ... }; |previous| is the world of the last case,
  // null after a failure. With |unchanged| the cases leave the tables as
  // they found them, and the world of the case before is used again.
  startCase (setup, { unchanged = false } = {}) {
    let previous = this.world
    const renew = !this.renderer || this.cases >= CASES_PER_RENDERER
    if (unchanged && !renew) {
      this.cases++
      return this.world
    }
    if (renew) {
      this.close()
      this.renderer = new Renderer()
      this.cases = 0
      this.read = 0
    } else if (previous) {
      // The last opened first: a browser's subframes before its main
      // frame's page, which would take them along.
      for (const page of [...previous.pages].reverse()) page.release()
    }
    if (this.failed) previous = null
    this.failed = false
    this.cases++
    this.world = setup(this.renderer, previous)
    this.newRecords()
    return this.world
  }

  // Records since the last read as [level, text, 'H' | 'Z' | file].
  newRecords () {
    const all = this.renderer.records()
    const fresh = all.slice(this.read)
    this.read = all.length
    return fresh.map(({ level, file, text }) =>
      [level, text, file === HANDLER_SOURCE ? 'H' : file === ZUVO_SOURCE ? 'Z' : file])
  }

  // Runs one case; a failure retires the renderer.
  run (body) {
    try {
      body()
    } catch (error) {
      this.close()
      this.failed = true
      throw error
    }
  }

  close () {
    if (this.renderer) this.renderer.close()
    this.renderer = null
  }
}

const H = (level, text) => [level, text, 'H']
const Z = (level, text) => [level, text, 'Z']

// |text| with every unpaired surrogate replaced by U+FFFD, as a conversion
// to UTF-8 makes it (String.prototype.toWellFormed, which Node 18 lacks).
function wellFormed (text) {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD')
}

// UTF-16 text as the worker writes it into a record (README, "The log"):
// UTF-8, an unpaired surrogate as U+FFFD; C0 controls but TAB, and DEL, as
// \xhh; C1 controls, the Unicode line breaks and the format characters that
// change how a line is shown as \uhhhh; a backslash that would read as such
// an escape as \x5c.
const ESCAPED = new RegExp(`${RAW_FORBIDDEN.source}|\\\\(?=x[0-9a-fA-F]{2}|u[0-9a-fA-F]{4})`, 'gu')
function logText (text) {
  return wellFormed(String(text)).replace(ESCAPED, (c) => {
    const code = c.charCodeAt(0)
    return code < 0x80 ? '\\x' + code.toString(16).padStart(2, '0') : '\\u' + code.toString(16).padStart(4, '0')
  })
}

const unsigned = (id) => id >>> 0

// Characters that probe the conversions and the log's escapes: controls,
// escapes and what reads as one, non-ASCII, a surrogate pair, unpaired
// surrogates, noncharacters, format characters.
const SPECIAL_CHARS = ['\0', '\t', '\n', '\r', '\x1f', '\x7f', '\\', '"', "'", '<', '%', '/', ',', ':',
  ' ', 'x', 'u', 'ü', '中', '😀', '\uD800', '\uDBFF', '\uDC00', '\uDFFF', '\uFFFD', '\uFEFF', '\uFFFF',
  '\u0085', '\u009b', '\u2028', '\u2029', '\u202e', '\u2066', '\u200b']
const char = fc.oneof(
  { weight: 4, arbitrary: fc.constantFrom('a', 'b', 'e', 'k', 'A', '1', '.') },
  { weight: 2, arbitrary: fc.constantFrom(...SPECIAL_CHARS) },
  { weight: 1, arbitrary: fc.integer({ min: 0, max: 0xFFFF }).filter((c) => c !== 0x2028 && c !== 0x2029).map((c) => String.fromCharCode(c)) }
)
const text = fc.string({ unit: char, maxLength: 8 })

// Letter case changed at random places.
function caseVariants (word) {
  return fc.array(fc.boolean(), { minLength: word.length, maxLength: word.length })
    .map((flips) => [...word].map((c, i) => flips[i] ? (c === c.toLowerCase() ? c.toUpperCase() : c.toLowerCase()) : c).join(''))
    .filter((variant) => variant !== word)
}

// A real word, one in other letter case, or any other text.
function wordLike (words) {
  return fc.oneof(
    { weight: 6, arbitrary: fc.constantFrom(...words) },
    { weight: 1, arbitrary: fc.constantFrom(...words).chain(caseVariants) },
    { weight: 1, arbitrary: text }
  )
}

const NUMBERS = [0, -0, 1, -1, 0.5, 1.5, NaN, Infinity, -Infinity, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1, 2 ** 32, 2 ** 53, -(2 ** 31)]
const number = fc.oneof(fc.constantFrom(...NUMBERS), fc.integer({ min: -3, max: 40 }), fc.double())

// Functions of several kinds; none has a side effect when called.
const FUNCTIONS = [
  function plain () {},
  () => 1,
  async function asynchronous () {},
  function * generator () {},
  class Klass {},
  function thrower () { throw new Error('a callback that throws') },
  Math.max,
  Object.prototype.hasOwnProperty.bind({})
]
const func = fc.constantFrom(...FUNCTIONS)

// Every JavaScript type that a page can pass, nested a few levels.
const { value: jsValue } = fc.letrec((tie) => ({
  value: fc.oneof({ depthSize: 'small', withCrossShrink: true },
    fc.constant(undefined), fc.constant(null), fc.boolean(), number, text, func,
    tie('array'), tie('object')),
  array: fc.oneof(fc.array(tie('value'), { maxLength: 4 }), fc.sparseArray(tie('value'), { maxLength: 5 })),
  object: fc.dictionary(text, tie('value'), { maxKeys: 4 })
}))

// A page whose callbacks report each call to |heard| as { tag, args }; its
// listener(tag) makes such a callback, once per tag.
function openListeningPage (renderer, heard, browserId, url) {
  const page = renderer.openPage({ browserId, url })
  page.expose('hear', (tag, args) => { heard.push({ tag, args }) })
  page.eval(`var listeners = {}
    function listener (tag) {
      return listeners[tag] || (listeners[tag] = function () { hear(tag, Array.prototype.slice.call(arguments)) })
    }`)
  return page
}

// registerEvent of |name| with the page's listener |tag|, as page script
// calls it; answers the page's result.
function listen (page, name, tag) {
  return page.eval(`keloClient.V8Execute.event('registerEvent', [${JSON.stringify(name)}, listener(${JSON.stringify(tag)})])`)
}

module.exports = {
  fc,
  check,
  Bench,
  H,
  Z,
  logText,
  wellFormed,
  unsigned,
  text,
  caseVariants,
  wordLike,
  number,
  func,
  jsValue,
  openListeningPage,
  listen
}
