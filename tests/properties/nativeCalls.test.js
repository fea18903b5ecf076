'use strict'
// Random native calls of KeloV8Execute: every one returns to the page, with
// the answer and the records that its module's rules give for its shape.
const { test, after } = require('node:test')
const assert = require('node:assert/strict')
const { fc, check, Bench, H, Z, logText, wordLike, text, jsValue, func, number } = require('./support')
const { BridgeModel } = require('./bridgeModel')

const MODULES = ['Tovrin4CEF.Event', 'Tovrin4CEF.Logger', 'Tovrin4CEF.RenderObject', 'Tovrin4CEF.Zuvo']
const EVENT_FUNCTIONS = ['registerEvent', 'unregisterEvent', 'fireEvent']
const LOG_LEVELS = { debug: 'DEBUG', info: 'INFO', warning: 'WARNING', error: 'ERROR' }
const STORE_FUNCTIONS = ['setRenderObject', 'getRenderObject', 'releaseRenderObject', 'deleteRenderObject']
const FUNCTION_NAMES = [...EVENT_FUNCTIONS, ...Object.keys(LOG_LEVELS), ...STORE_FUNCTIONS, 'fireEventToZuvo']

// The Windows error that opening a missing named event draws: a name holding
// NUL is invalid; otherwise the name is taken unit for unit, and prefixes,
// backslashes and lengths have errors of their own.
function openEventError (name) {
  if (name.includes('\0')) return 123
  let used = name
  if (used === '') return 6
  if (used.length > 260) return 206
  if (used.startsWith('\\')) return 161
  const prefix = ['Local\\', 'Global\\'].find((p) => used.startsWith(p))
  if (prefix) used = used.slice(prefix.length)
  if (used === '') return 123
  if (used.includes('\\')) return 3
  if (['Local', 'Global', 'Session'].includes(used)) return 6
  return 2
}

// A value as the host copies it back from the page: functions become
// undefined, arrays are read index by index, objects by own enumerable keys.
function copied (value) {
  if (typeof value === 'function') return undefined
  if (Array.isArray(value)) return Array.from({ length: value.length }, (_, i) => copied(value[i]))
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(Object.keys(value).map((key) => [key, copied(value[key])]))
  }
  return value
}

const isString = (value) => typeof value === 'string'
const refusal = (operation, funcName, count) =>
  H('ERROR', `${operation}, Invalid function parameters arguments, ${logText(funcName)}, arguments size:${count}`)
const sizeRefusal = (operation, count) => H('ERROR', `${operation}, Invalid function parameters arguments size:${count}`)
const shapeOf = (args, count) => count === 3 && Array.isArray(args[2])

function eventCall (model, page, args, actual) {
  const count = args.length
  if (count < 2 || !isString(args[1])) return { result: false, records: [sizeRefusal('ExecuteEvent', count)] }
  const [, funcName, list] = args
  if (funcName === 'registerEvent') {
    if (!shapeOf(args, count) || list.length !== 2 || !isString(list[0]) || typeof list[1] !== 'function') {
      return { result: false, records: [refusal('registerEvent', funcName, count)] }
    }
    return model.register(page, list[0], list[1], actual)
  }
  if (funcName === 'unregisterEvent' || funcName === 'fireEvent') {
    if (!shapeOf(args, count) || list.length === 0 || !isString(list[0])) {
      return { result: false, records: [refusal(funcName, funcName, count)] }
    }
    if (funcName === 'unregisterEvent') return model.unregister(page, list)
    return { result: true, records: model.pageFire(page, list[0]).records }
  }
  return { result: false, records: [refusal('ExecuteEvent', funcName, count)] }
}

function logCall (args) {
  const count = args.length
  if (count < 2 || !isString(args[1])) return { result: false, records: [sizeRefusal('ExecuteLog', count)] }
  const [, funcName, list] = args
  if (!Object.hasOwn(LOG_LEVELS, funcName)) return { result: true, records: [] }
  if (!shapeOf(args, count) || list.length !== 1 || !isString(list[0])) {
    return { result: false, records: [refusal('ExecuteLog', funcName, count)] }
  }
  return { result: true, records: [H(LOG_LEVELS[funcName], logText(list[0]))] }
}

function storeCall (model, page, args) {
  const count = args.length
  if (count < 2 || !isString(args[1])) return { result: false, records: [sizeRefusal('ExecuteRenderObject', count)] }
  const [, funcName, list] = args
  if (!STORE_FUNCTIONS.includes(funcName)) return { result: false, records: [refusal('ExecuteRenderObject', funcName, count)] }
  if (!shapeOf(args, count) || !isString(list[0])) return { result: false, records: [refusal(funcName, funcName, count)] }
  const key = list[0]
  switch (funcName) {
    case 'setRenderObject': return model.set(page, key, list[1])
    case 'getRenderObject': return copiedAnswer(model.fetch(page, key, true))
    case 'releaseRenderObject': return copiedAnswer(model.fetch(page, key, false))
    default: return model.delete(page, key)
  }
}

const copiedAnswer = ({ result, records }) => ({ result: copied(result), records })

function zuvoCall (args) {
  const count = args.length
  if (count < 2 || !isString(args[1])) return { result: false, records: [sizeRefusal('ExecuteZuvo', count)] }
  const [, funcName, list] = args
  if (funcName !== 'fireEventToZuvo') return { result: false, records: [refusal('ExecuteZuvo', funcName, count)] }
  if (!shapeOf(args, count) || !isString(list[0])) return { result: false, records: [refusal('fireEventToZuvo', funcName, count)] }
  const name = logText(list[0])
  return {
    result: false,
    records: [Z('INFO', `Call ZuvoEventManager::FireEvent: ${name}`),
      Z('ERROR', `Open event ${name} failed, error: ${openEventError(list[0])}`)]
  }
}

// The answer and records of KeloV8Execute(...args) from |page|; |actual| is
// the page's answer, from which a new registration id is learnt.
function expectedCall (model, page, args, actual) {
  if (args.length === 0 || !isString(args[0])) {
    return { result: false, records: [H('ERROR', `Execute, Invalid function parameters, arguments size:${args.length}`)] }
  }
  switch (args[0]) {
    case 'Tovrin4CEF.Event': return eventCall(model, page, args, actual)
    case 'Tovrin4CEF.Logger': return logCall(args)
    case 'Tovrin4CEF.RenderObject': return storeCall(model, page, args)
    case 'Tovrin4CEF.Zuvo': return zuvoCall(args)
    default: return { result: undefined, records: [] }
  }
}

// Names and keys from a small pool, so that calls meet each other's
// registrations and values (names that differ only after a NUL or in an
// unpaired surrogate show whether they stay apart), or any text. No peer
// creates an event named "KeloPropertyNoPeer"; a random name meets none.
const name = fc.oneof(
  { weight: 6, arbitrary: fc.constantFrom('e', 'k') },
  { weight: 3, arbitrary: fc.constantFrom('', 'E', 'é', '\uD800', '\uDBFF', 'e\0a', 'e\0b', 'KeloPropertyNoPeer') },
  { weight: 2, arbitrary: text })
const id = fc.oneof(fc.integer({ min: 0, max: 3000 }), number, jsValue)
const anyList = fc.oneof(
  fc.tuple(name, jsValue).map((items) => [...items]),
  name.map((item) => [item]),
  fc.array(jsValue, { maxLength: 3 }),
  fc.sparseArray(fc.oneof(name, jsValue), { maxLength: 3 }),
  jsValue
)
// Lists of the shape that the function name asks for, with any content.
const FITTING_LISTS = {
  registerEvent: fc.tuple(name, func),
  unregisterEvent: fc.oneof(fc.tuple(name), fc.tuple(name, id), fc.tuple(name, id, jsValue)),
  fireEvent: fc.oneof(fc.tuple(name), fc.tuple(name, text), fc.tuple(name, jsValue)),
  setRenderObject: fc.oneof(fc.tuple(name, jsValue), fc.tuple(name)),
  fireEventToZuvo: fc.oneof(fc.tuple(name), fc.tuple(name, jsValue))
}
for (const level of Object.keys(LOG_LEVELS)) FITTING_LISTS[level] = fc.tuple(text)
for (const operation of STORE_FUNCTIONS.slice(1)) FITTING_LISTS[operation] = fc.tuple(name)
const listFor = (funcName) => {
  const fitting = typeof funcName === 'string' && Object.hasOwn(FITTING_LISTS, funcName) ? FITTING_LISTS[funcName] : null
  return fc.oneof({ weight: fitting ? 3 : 0, arbitrary: (fitting || anyList).map((items) => [...items]) },
    { weight: 1, arbitrary: anyList })
}

const OWN_FUNCTIONS = {
  'Tovrin4CEF.Event': EVENT_FUNCTIONS,
  'Tovrin4CEF.Logger': Object.keys(LOG_LEVELS),
  'Tovrin4CEF.RenderObject': STORE_FUNCTIONS,
  'Tovrin4CEF.Zuvo': ['fireEventToZuvo']
}
const moduleString = fc.oneof({ weight: 8, arbitrary: fc.constantFrom(...MODULES) }, { weight: 1, arbitrary: wordLike(MODULES) },
  { weight: 1, arbitrary: jsValue })
// Mostly the module's own function names, then any of the four modules'.
const funcNameFor = (module) => {
  const own = typeof module === 'string' && Object.hasOwn(OWN_FUNCTIONS, module) ? OWN_FUNCTIONS[module] : null
  return fc.oneof(
    { weight: own ? 12 : 0, arbitrary: wordLike(own || FUNCTION_NAMES) },
    { weight: 3, arbitrary: wordLike(FUNCTION_NAMES) },
    { weight: 1, arbitrary: jsValue })
}
const count = fc.oneof({ weight: 6, arbitrary: fc.constant(3) }, { weight: 4, arbitrary: fc.nat(5) })
const call = fc.record({
  page: fc.nat(1),
  count,
  head: moduleString.chain((m) => funcNameFor(m).chain((f) => listFor(f).map((list) => [m, f, list]))),
  extra: fc.array(jsValue, { minLength: 2, maxLength: 2 })
}).map(({ page, count, head, extra }) => ({ page, args: [...head, ...extra].slice(0, count) }))

const bench = new Bench()
after(() => bench.close())

test('native calls of any shape answer as their module\'s rules say', () => {
  check(fc.property(fc.array(call, { minLength: 1, maxLength: 4 }), (calls) => {
    bench.run(() => {
      const { pages, model } = bench.startCase((renderer, previous) => ({
        model: Object.assign(new BridgeModel(), { lastId: previous && previous.model.lastId }),
        pages: [3, -1].map((browserId) => renderer.openPage({ browserId, url: `https://meeting.example/${browserId}` }))
      }))
      calls.forEach(({ page: index, args }, number) => {
        const page = pages[index]
        const answer = page.callNative('KeloV8Execute', ...args)
        const expected = expectedCall(model, page, args, answer)
        assert.deepEqual(answer, expected.result, `answer to call ${number}`)
        assert.deepEqual(bench.newRecords(), expected.records, `records of call ${number}`)
      })
    })
  }))
})
