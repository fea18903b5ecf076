'use strict'
// Random process messages built from CEF value trees: the handled flag, the
// records, and which callbacks a "FireEventByJSPass" reaches with what.
const { test, after } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { fc, check, Bench, H, logText, wellFormed, text, caseVariants, openListeningPage, listen } = require('./support')
const { BridgeModel } = require('./bridgeModel')

const Double = Renderer.double(0).constructor
const isInt32 = (value) => Number.isInteger(value) && value >= -(2 ** 31) && value < 2 ** 31 && !Object.is(value, -0)

// CEF's value types, as a message argument described from JavaScript. An
// empty Buffer makes no binary value (CEF makes none of no bytes): null.
const NULL = 1; const BOOL = 2; const INT = 3; const DOUBLE = 4; const STRING = 5; const BINARY = 6; const DICTIONARY = 7; const LIST = 8
function typeOf (value) {
  if (value === null || (value instanceof Uint8Array && value.length === 0)) return NULL
  if (value instanceof Double) return DOUBLE
  if (typeof value === 'boolean') return BOOL
  if (typeof value === 'number') return isInt32(value) ? INT : DOUBLE
  if (typeof value === 'string') return STRING
  if (value instanceof Uint8Array) return BINARY
  return Array.isArray(value) ? LIST : DICTIONARY
}

// A dictionary's entries as CEF holds them: keys in UTF-8, the last of two
// keys that become the same text wins, in byte order.
function entriesOf (object) {
  const entries = new Map()
  for (const [key, value] of Object.entries(object)) entries.set(wellFormed(key), value)
  return [...entries].sort(([a], [b]) => Buffer.compare(Buffer.from(a), Buffer.from(b)))
}

// A double holds only finite numbers, as Chromium's values do.
const doubleOf = (value) => Number.isFinite(value) ? value : 0
const numberOf = (value) => value instanceof Double ? doubleOf(value.value) : isInt32(value) ? value : doubleOf(value)

// Chromium's JSON writer with binary values omitted; undefined for a node
// that writes nothing.
const ESCAPES = { '\b': '\\b', '\f': '\\f', '\n': '\\n', '\r': '\\r', '\t': '\\t', '"': '\\"', '\\': '\\\\', '<': '\\u003C', '\u2028': '\\u2028', '\u2029': '\\u2029' }
function quoted (value) {
  return '"' + [...wellFormed(value)].map((c) => ESCAPES[c] ||
    (c < ' ' ? '\\u' + c.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0') : c)).join('') + '"'
}
function json (value) {
  switch (typeOf(value)) {
    case NULL: return 'null'
    case BOOL: return String(value)
    case INT: return String(value)
    case DOUBLE: {
      const written = String(numberOf(value))
      return /[.eE]/.test(written) ? written : written + '.0'
    }
    case STRING: return quoted(value)
    case BINARY: return undefined
    case LIST: return '[' + value.map(json).filter((item) => item !== undefined).join(',') + ']'
    default: return '{' + entriesOf(value).filter(([, item]) => typeOf(item) !== BINARY)
      .map(([key, item]) => `${quoted(key)}:${json(item)}`).join(',') + '}'
  }
}

// What a callback receives: the value converted into its page, copied back.
function converted (value) {
  switch (typeOf(value)) {
    case DOUBLE: case INT: return numberOf(value)
    case STRING: return wellFormed(value)
    case BINARY: return new Uint8Array(value).buffer
    case LIST: return value.map(converted)
    case DICTIONARY: return Object.fromEntries(entriesOf(value).map(([key, item]) => [key, converted(item)]))
    case NULL: return null
    default: return value
  }
}

// The registrations every fresh renderer starts with: [page, name, tag].
const BROWSERS = [3, 3, 5, -1]
const REGISTRATIONS = [[0, 'e', 'a'], [1, 'e', 'b'], [2, 'e', 'c'], [3, 'e', 'd'], [0, 'e', 'a2'], [2, 'f', 'c'], [0, '', 'a'], [3, '\uD800', 'd']]

const cefValue = fc.letrec((tie) => ({
  value: fc.oneof({ depthSize: 'small', withCrossShrink: true },
    fc.constant(null), fc.boolean(), fc.integer({ min: -(2 ** 31), max: 2 ** 31 - 1 }),
    fc.oneof(fc.double(), fc.constantFrom(1, -0, 0.5, 2 ** 31, 2 ** 53, 1e21, 1e-7, NaN, Infinity)).map(Renderer.double),
    fc.constantFrom(-0, 2 ** 31, 2 ** 32, 0.1, 1e300),
    text, fc.uint8Array({ maxLength: 4 }).map((bytes) => Buffer.from(bytes)),
    tie('list'), tie('dictionary')),
  list: fc.array(tie('value'), { maxLength: 4 }),
  dictionary: fc.dictionary(text, tie('value'), { maxKeys: 4, noNullPrototype: true })
})).value

const eventName = fc.oneof({ weight: 4, arbitrary: fc.constantFrom('e', 'f', '', 'g', '\uDC00', 'E') }, { weight: 1, arbitrary: text })
const target = fc.oneof({ weight: 3, arbitrary: fc.constantFrom(0, 3, 5, 7, -1) }, { weight: 1, arbitrary: cefValue })
// The dictionary of a "FireEventByJSPass", each key present or not, with
// values of the right type or any other.
const fireDictionary = fc.record({
  eventname: fc.oneof({ weight: 5, arbitrary: eventName }, { weight: 1, arbitrary: cefValue }),
  param: cefValue,
  transmitbrowser: target,
  extra: cefValue
}, { requiredKeys: [] }).map((entries) => ({ ...entries }))
const argumentList = fc.oneof(
  { weight: 6, arbitrary: fireDictionary.map((dictionary) => [dictionary]) },
  { weight: 1, arbitrary: fc.array(fc.oneof(fireDictionary, cefValue), { maxLength: 3 }) })
const message = fc.record({
  browserId: fc.constantFrom(3, 5, -1, 9),
  name: fc.oneof({ weight: 8, arbitrary: fc.constant('FireEventByJSPass') },
    { weight: 1, arbitrary: caseVariants('FireEventByJSPass') }, { weight: 1, arbitrary: text }),
  args: argumentList
})

// What OnProcessMessageReceived answers and logs, and the callbacks it calls.
function expectedMessage (model, { browserId, name, args }) {
  // CEF delivers a message through a frame of its browser: one with no
  // page never receives it.
  if (!BROWSERS.includes(browserId)) return { handled: false, called: [], records: [] }
  const records = [H('INFO', `OnProcessMessageReceived name: ${logText(name)}, identifier:${browserId}`)]
  const refused = (text) => ({ handled: false, called: [], records: [...records, H('ERROR', text)] })
  if (name !== 'FireEventByJSPass') return { handled: false, called: [], records }
  if (args.length !== 1) return refused(`ArgumentList size:${args.length}`)
  const dictionary = typeOf(args[0]) === DICTIONARY ? new Map(entriesOf(args[0])) : new Map()
  if (!dictionary.has('eventname') || !dictionary.has('param')) return refused('GetDictionary not have eventname or param key')
  const eventname = dictionary.get('eventname')
  if (typeOf(eventname) !== STRING) return refused(`eventname type:${typeOf(eventname)} is not string`)
  const transmit = dictionary.get('transmitbrowser')
  const aim = dictionary.has('transmitbrowser') && typeOf(transmit) === INT ? transmit : 0
  const param = dictionary.get('param')
  const fire = model.messageFire(eventname, logText(json(param) ?? ''), aim)
  return { handled: true, called: fire.called, param, records: [...records, ...fire.records] }
}

const bench = new Bench()
after(() => bench.close())

test('a process message of any shape is answered and logged as its rules say', () => {
  check(fc.property(message, (sent) => {
    bench.run(() => {
      const { renderer, model, heard } = bench.startCase((renderer) => {
        const world = { renderer, model: new BridgeModel(), heard: [] }
        world.pages = BROWSERS.map((browserId, i) => openListeningPage(renderer, world.heard, browserId, `https://meeting.example/${i}`))
        for (const [index, name, tag] of REGISTRATIONS) {
          const page = world.pages[index]
          world.model.register(page, name, tag, listen(page, name, tag))
        }
        return world
      }, { unchanged: true })
      heard.length = 0
      const handled = renderer.sendProcessMessage(sent.browserId, sent.name, sent.args)
      const expected = expectedMessage(model, sent)
      assert.deepEqual(bench.newRecords(), expected.records)
      assert.equal(handled, expected.handled)
      assert.deepEqual(heard, expected.called.map(({ callback }) =>
        ({ tag: callback, args: [converted(expected.param)] })))
    })
  }))
})
