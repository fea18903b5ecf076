// @ts-check
// The page script of the demo's meeting session: every page of the session
// loads it, and the session (meeting-session.js) calls its functions.
// It uses only what keloClient gives pages (res/cef_meeting.d.ts).

// The names this page heard in participant-joined events.
var heard = []

function listenForParticipants () {
  return keloClient.V8Execute.event('registerEvent', ['participant-joined', function (who) {
    // A page fires JSON text; the browser process may send any value.
    heard.push(typeof who === 'string' ? JSON.parse(who).name : '(nothing)')
  }])
}

/** @param {string} name */
function announceParticipant (name) {
  return keloClient.V8Execute.event('fireEvent', ['participant-joined', { name: name }])
}

function writeLogRecords () {
  /** @type {KeloClient.LogLevel[]} */
  var levels = ['debug', 'info', 'warning', 'error']
  return levels.map(function (level) {
    return keloClient.V8Execute.logger(level, ['stage: ' + level + ' from the page'])
  })
}

// The seating plan this page shares: other pages fetch this very object.
var seats = { front: ['Ada'] }

function shareSeatingPlan () {
  return keloClient.Meeting.setRenderObject('seats', seats)
}

/** @param {string} name */
function seatInFront (name) {
  /** @type {{ front: string[] } | undefined} */
  var shared = keloClient.Meeting.getRenderObject('seats')
  if (shared) shared.front.push(name)
}

function releaseSeatingPlan () {
  return keloClient.Meeting.releaseRenderObject('seats')
}

function deleteSeatingPlan () {
  return keloClient.Meeting.deleteRenderObject('seats')
}

/** @param {string} eventName */
function signalPeer (eventName) {
  return keloClient.Meeting.fireEventToZuvo(eventName)
}

/** @param {string} text */
function shareNote (text) {
  return keloClient.Meeting.setRenderObject('note', text)
}

function noteIsGone () {
  return keloClient.Meeting.getRenderObject('note') === undefined
}
