'use strict'
// --help for the benchmarks: prints the comment at the top of the
// benchmark's file, which says what it measures and how it is run, and
// ends the process before anything is loaded, built or measured.

const fs = require('node:fs')

function answerHelp (file) {
  const asked = process.argv.slice(2).some((arg) => arg === '--help' || arg === '-h')
  if (!asked) return
  const lines = fs.readFileSync(file, 'utf8').split('\n')
  const start = lines.findIndex((line) => line.startsWith('//'))
  const end = lines.findIndex((line, i) => i > start && !line.startsWith('//'))
  console.log(lines.slice(start, end).map((line) => line.replace(/^\/\/ ?/, '')).join('\n'))
  process.exit(0)
}

module.exports = { answerHelp }
