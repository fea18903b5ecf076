'use strict'
// Reads the worker's log records back from its log folder.

const fs = require('node:fs')
const path = require('node:path')

// 2026-12-16 23:01:02.123 4242 4243 INFO src\X(217): text
// (dotAll: a message may hold U+2028 or U+2029, which "." alone skips; the
// log escapes every line break of its own.)
const RECORD = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \d+ \d+ (DEBUG|INFO|WARNING|ERROR) (.*?)\((\d+)\): (.*)$/s

// This process's files, oldest first: worker.<pid>.<n>.log (a higher n is
// older), then worker.<pid>.log. Other renderers sharing the folder write
// into the same files: give each its own folder.
function logFiles (folder) {
  const current = `worker.${process.pid}.log`
  const rotated = new RegExp(`^worker\\.${process.pid}\\.(\\d+)\\.log$`)
  let names = []
  try {
    names = fs.readdirSync(folder)
  } catch (e) {
    return []
  }
  const older = names
    .map((name) => [name, rotated.exec(name)])
    .filter(([, match]) => match)
    .sort((a, b) => Number(b[1][1]) - Number(a[1][1]))
    .map(([name]) => name)
  return [...older, ...names.filter((name) => name === current)].map((name) => path.join(folder, name))
}

function readRecords (folder) {
  const records = []
  for (const file of logFiles(folder)) {
    for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
      const match = RECORD.exec(line)
      if (match) records.push({ level: match[1], file: match[2], line: Number(match[3]), text: match[4] })
    }
  }
  return records
}

module.exports = { readRecords }
