'use strict'
// Peer signals: a page sets a named event that the peer application created.
const { describe, it, before, after } = require('node:test')
const assert = require('node:assert/strict')
const { Renderer } = require('../../platform/CefIntegration/host')
const { answerAndRecords } = require('./handlerRecords')

const { HANDLER_SOURCE, ZUVO_SOURCE } = require('../shared/logSources')
const SIGNAL_WAIT_MS = 2000
// How long a peer waits to be sure that no signal came.
const QUIET_WAIT_MS = 100

const fireRecord = (name) =>
  ({ level: 'INFO', file: ZUVO_SOURCE, text: `Call ZuvoEventManager::FireEvent: ${name}` })
const openFailure = (name, code) =>
  ({ level: 'ERROR', file: ZUVO_SOURCE, text: `Open event ${name} failed, error: ${code}` })
const handlerError = (text) => ({ level: 'ERROR', file: HANDLER_SOURCE, text })

let nameCount = 0
// A name no other test or test run uses.
const uniqueName = (label) => `KeloZuvoPage.${process.pid}.${++nameCount}.${label}`

const fireEventToZuvo = (nameSource) => (page) =>
  page.eval(`keloClient.Meeting.fireEventToZuvo(${nameSource})`)
const zuvo = (funcName, listSource) => (page) =>
  page.eval(`keloClient.V8Execute.zuvo(${JSON.stringify(funcName)}, ${listSource})`)
const native = (...args) => (page) => page.callNative('KeloV8Execute', ...args)

describe('peer signals', () => {
  let renderer, page
  const peers = []

  before(() => {
    renderer = new Renderer()
    page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/zuvo' })
  })

  after(() => {
    peers.forEach((peer) => peer.close())
    renderer.close()
  })

  function createPeerEvent (name) {
    const peer = renderer.peerEvent(name)
    peers.push(peer)
    return peer
  }

  const run = (call) => answerAndRecords(renderer, page, call)

  for (const label of ['ascii', 'Zuvö 中文 😀']) {
    it(`sets the peer's event and answers true (${label})`, () => {
      const name = uniqueName(label)
      const peer = createPeerEvent(name)
      assert.deepEqual(run(fireEventToZuvo(JSON.stringify(name))),
        { result: true, records: [fireRecord(name)] })
      assert.equal(peer.signalled(SIGNAL_WAIT_MS), true)
    })
  }

  it('a name that no event has answers false with the system code', () => {
    const name = uniqueName('missing')
    assert.deepEqual(run(fireEventToZuvo(JSON.stringify(name))),
      { result: false, records: [fireRecord(name), openFailure(name, 2)] })
  })

  it('a name holding NUL answers false with the invalid-name code, signalling nothing', () => {
    // Windows reads a name up to its first NUL: this one would set the peer's.
    const name = uniqueName('head')
    const peer = createPeerEvent(name)
    const logged = `${name}\\x00tail`
    assert.deepEqual(run(fireEventToZuvo(JSON.stringify(`${name}\u0000tail`))),
      { result: false, records: [fireRecord(logged), openFailure(logged, 123)] })
    assert.equal(peer.signalled(QUIET_WAIT_MS), false)
  })

  it('two calls set the event twice', () => {
    const name = uniqueName('twice')
    const peer = createPeerEvent(name)
    for (let call = 0; call < 2; call++) {
      assert.equal(run(fireEventToZuvo(JSON.stringify(name))).result, true)
      assert.equal(peer.signalled(SIGNAL_WAIT_MS), true)
    }
    assert.equal(peer.signalled(QUIET_WAIT_MS), false)
  })

  it('uses only the first name of the list', () => {
    const created = uniqueName('created')
    const missing = uniqueName('missing')
    const peer = createPeerEvent(created)

    assert.deepEqual(run(zuvo('fireEventToZuvo', JSON.stringify([created, missing]))),
      { result: true, records: [fireRecord(created)] })
    assert.equal(peer.signalled(SIGNAL_WAIT_MS), true)

    assert.deepEqual(run(zuvo('fireEventToZuvo', JSON.stringify([missing, created]))),
      { result: false, records: [fireRecord(missing), openFailure(missing, 2)] })
    assert.equal(peer.signalled(QUIET_WAIT_MS), false)
  })

  const listRefusal = (count) => handlerError(
    `fireEventToZuvo, Invalid function parameters arguments, fireEventToZuvo, arguments size:${count}`)
  const nameRefusal = (funcName, count) => handlerError(
    `ExecuteZuvo, Invalid function parameters arguments, ${funcName}, arguments size:${count}`)
  const countRefusal = (count) => handlerError(
    `ExecuteZuvo, Invalid function parameters arguments size:${count}`)

  // Each call names an event that exists, so that opening it would show.
  const refusals = [
    ['an empty list', () => zuvo('fireEventToZuvo', '[]'), listRefusal(3)],
    ['a number as the element', () => zuvo('fireEventToZuvo', '[5]'), listRefusal(3)],
    ['a string in place of the list',
      (name) => zuvo('fireEventToZuvo', JSON.stringify(name)), listRefusal(3)],
    ['a hole before the name',
      (name) => zuvo('fireEventToZuvo', `[, ${JSON.stringify(name)}]`), listRefusal(3)],
    ['the function name in other letter case',
      (name) => zuvo('FireEventToZuvo', JSON.stringify([name])),
      nameRefusal('FireEventToZuvo', 3)],
    ['another function name',
      (name) => zuvo('fireEvent', JSON.stringify([name])), nameRefusal('fireEvent', 3)],
    ['no list', () => native('Tovrin4CEF.Zuvo', 'fireEventToZuvo'), listRefusal(2)],
    ['a fourth native argument',
      (name) => native('Tovrin4CEF.Zuvo', 'fireEventToZuvo', [name], 'more'), listRefusal(4)],
    ['a function name that is not a string',
      (name) => native('Tovrin4CEF.Zuvo', 7, [name]), countRefusal(3)],
    ['the module alone', () => native('Tovrin4CEF.Zuvo'), countRefusal(1)]
  ]
  for (const [title, makeCall, refusal] of refusals) {
    it(`refuses ${title} and opens nothing`, () => {
      const name = uniqueName('refused')
      const peer = createPeerEvent(name)
      assert.deepEqual(run(makeCall(name)), { result: false, records: [refusal] })
      assert.equal(peer.signalled(QUIET_WAIT_MS), false)
    })
  }

  // The page's name reaches the peer as Windows would take it.
  const namings = [
    ['a name under Local\\ sets the event of the name itself',
      (name) => [name, `Local\\${name}`], true],
    ['a name under Global\\ is another event', (name) => [name, `Global\\${name}`], false],
    ['an unpaired surrogate is not U+FFFD', (name) => [`${name}\uFFFD`, `${name}\uD800`], false],
    ['an unpaired surrogate names its own event', (name) => [`${name}\uDC00`, `${name}\uDC00`], true],
    ['a name of MAX_PATH characters', (name) => {
      const long = name + 'x'.repeat(260 - name.length)
      return [long, long]
    }, true]
  ]
  for (const [title, names, signalled] of namings) {
    it(title, () => {
      const [created, fired] = names(uniqueName('naming'))
      const peer = createPeerEvent(created)
      assert.equal(run(zuvo('fireEventToZuvo', JSON.stringify([fired]))).result, signalled)
      assert.equal(peer.signalled(signalled ? SIGNAL_WAIT_MS : QUIET_WAIT_MS), signalled)
    })
  }
})
