'use strict'
// The handler's log records as the page tests compare them.
const assert = require('node:assert/strict')

const { HANDLER_SOURCE } = require('../shared/logSources')

// Records written after |mark| (a count of records); each must be the
// handler's.
function recordsSince (renderer, mark) {
  return renderer.records().slice(mark).map((r) => {
    assert.equal(r.file, HANDLER_SOURCE)
    return [r.level, r.text]
  })
}

// Runs |action| and answers the handler's records it wrote.
function recorded (renderer, action) {
  const mark = renderer.records().length
  action()
  return recordsSince(renderer, mark)
}

// What |page| answered to |call|, and every record the call wrote, with its
// source file: { result, records: [{ level, file, text }] }.
function answerAndRecords (renderer, page, call) {
  const start = renderer.records().length
  const result = call(page)
  const records = renderer.records().slice(start)
    .map(({ level, file, text }) => ({ level, file, text }))
  return { result, records }
}

module.exports = { recordsSince, recorded, answerAndRecords }
