'use strict'
// A small meeting session in one renderer process: pages in three browsers
// use the keloClient bridge while the worker's log records are printed.
// What the pages run is meeting-page.js, which every page loads.
const fs = require('node:fs')
const path = require('node:path')
const { Renderer } = require('../platform/CefIntegration/host')

const pageScript = fs.readFileSync(path.join(__dirname, 'meeting-page.js'), 'utf8')

const renderer = new Renderer()
let printed = 0

function step (title, action) {
  console.log(`\n== ${title}`)
  const result = action()
  if (result !== undefined) console.log(`   page sees: ${JSON.stringify(result)}`)
  const records = renderer.records()
  for (const r of records.slice(printed)) {
    console.log(`   log ${r.level.padEnd(7)} ${r.text}`)
  }
  printed = records.length
}

step('renderer process starts', () => undefined)

const lobby = renderer.openPage({ browserId: 1, url: 'https://meeting.example/lobby' })
const stage = renderer.openPage({ browserId: 2, url: 'https://meeting.example/stage' })
const chat = renderer.openPage({ browserId: 2, url: 'https://meeting.example/stage/chat' })
const roster = renderer.openPage({ browserId: 3, url: 'https://meeting.example/roster' })
for (const page of [lobby, stage, chat, roster]) page.eval(pageScript)

step('stage, chat and roster listen for participant-joined', () =>
  [stage, chat, roster].map((page) => page.eval('listenForParticipants()')))

step('the lobby announces Ada (delivered from a zero-delay timer)', () => {
  const answer = lobby.eval('announceParticipant(\'Ada\')')
  renderer.runTimers()
  return { answer, heard: [stage, chat, roster].map((page) => page.eval('heard')) }
})

step('the browser process tells browser 3 only', () => {
  renderer.sendProcessMessage(3, 'FireEventByJSPass', [{
    eventname: 'participant-joined', param: JSON.stringify({ name: 'Grace' }), transmitbrowser: 3
  }])
  return [stage, chat, roster].map((page) => page.eval('heard'))
})

step('the stage page writes its own log records', () => stage.eval('writeLogRecords()'))

step('the stage shares the seating plan; the roster fetches and edits it', () => {
  stage.eval('shareSeatingPlan()')
  roster.eval('seatInFront(\'Grace\')')
  return stage.eval('seats.front')
})

step('the stage cannot delete it while the roster holds it; after release it can', () => [
  stage.eval('deleteSeatingPlan()'),
  roster.eval('releaseSeatingPlan()'),
  stage.eval('deleteSeatingPlan()')
])

const peer = renderer.peerEvent('KeloDemo.MeetingStarted')
step('the stage signals the peer application', () => ({
  answer: stage.eval('signalPeer(\'KeloDemo.MeetingStarted\')'),
  peerSignalled: peer.signalled(1000),
  unknownEvent: stage.eval('signalPeer(\'KeloDemo.NoSuchEvent\')')
}))
peer.close()

step('the roster page shares a note, then navigates away', () => {
  roster.eval('shareNote(\'back in 5\')')
  roster.release()
  return stage.eval('noteIsGone()')
})

step('the lobby announces Linus; the roster is gone', () => {
  lobby.eval('announceParticipant(\'Linus\')')
  renderer.runTimers()
  return [stage, chat].map((page) => page.eval('heard'))
})

renderer.close()
