'use strict'
// A small meeting session in one renderer process: pages in three browsers
// use the keloClient bridge while the worker's log records are printed.
// What the pages run is meeting-page.js, which every page loads. "page sees"
// lines show what the pages' calls answered, by page; "log" lines are the
// worker's new records (README: "Reading the demo and the log").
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

// The first page of a browser is its main frame; chat is a frame inside the
// stage's page, so it shares browser 2 (nIdentifier:2 in the log).
const PAGES = [
  { name: 'lobby', browserId: 1, url: 'https://meeting.example/lobby', frame: 'main frame' },
  { name: 'stage', browserId: 2, url: 'https://meeting.example/stage', frame: 'main frame' },
  { name: 'chat', browserId: 2, url: 'https://meeting.example/stage/chat', frame: 'a frame in the stage' },
  { name: 'roster', browserId: 3, url: 'https://meeting.example/roster', frame: 'main frame' }
]
console.log('\n== the pages, each in a browser (its nIdentifier in the log)')
for (const { name, browserId, url, frame } of PAGES) {
  console.log(`   ${name.padEnd(6)} browser ${browserId}  ${url} (${frame})`)
}
const [lobby, stage, chat, roster] = PAGES.map(({ browserId, url }) => {
  const page = renderer.openPage({ browserId, url })
  page.eval(pageScript)
  return page
})

// What each listening page has heard so far.
const heardBy = (pages) => Object.fromEntries(Object.entries(pages)
  .map(([name, page]) => [name, page.eval('heard')]))

step('stage, chat and roster listen for participant-joined (the answers are registration ids)', () => ({
  stage: stage.eval('listenForParticipants()'),
  chat: chat.eval('listenForParticipants()'),
  roster: roster.eval('listenForParticipants()')
}))

step('the lobby announces Ada (delivered from a zero-delay timer)', () => {
  const answer = lobby.eval('announceParticipant(\'Ada\')')
  renderer.runTimers()
  return { answer, heard: heardBy({ stage, chat, roster }) }
})

step('the browser process tells browser 3 only', () => {
  renderer.sendProcessMessage(3, 'FireEventByJSPass', [{
    eventname: 'participant-joined', param: JSON.stringify({ name: 'Grace' }), transmitbrowser: 3
  }])
  return heardBy({ stage, chat, roster })
})

step('the stage page writes its own log records', () => stage.eval('writeLogRecords()'))

step('the stage shares the seating plan; the roster fetches and edits it', () => {
  stage.eval('shareSeatingPlan()')
  roster.eval('seatInFront(\'Grace\')')
  return stage.eval('seats.front')
})

step('the stage cannot delete it while the roster holds it; after release it can', () => ({
  deleteWhileHeld: stage.eval('deleteSeatingPlan()'),
  release: roster.eval('releaseSeatingPlan()'),
  deleteAfterRelease: stage.eval('deleteSeatingPlan()')
}))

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
  return heardBy({ stage, chat })
})

renderer.close()
