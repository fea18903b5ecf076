'use strict'
// The machine a benchmark run ran on, as lines of text for the results.

const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')

// The first line a program prints about its version, or 'not found'.
function versionOf (program, args = ['--version']) {
  const run = spawnSync(program, args, { encoding: 'utf8' })
  if (run.error || run.status !== 0) return 'not found'
  return run.stdout.split('\n')[0].trim()
}

function cpuModel () {
  const line = fs.readFileSync('/proc/cpuinfo', 'utf8').split('\n')
    .find((text) => text.startsWith('model name'))
  return line ? line.split(':')[1].trim() : os.cpus()[0].model
}

function operatingSystem () {
  const release = fs.readFileSync('/etc/os-release', 'utf8')
  const name = /^PRETTY_NAME="?([^"\n]*)"?$/m.exec(release)
  return `${name ? name[1] : os.type()}, kernel ${os.release()} (${os.arch()})`
}

function describeMachine () {
  return [
    ['CPU', cpuModel()],
    ['cores', String(os.cpus().length)],
    ['memory', `${(os.totalmem() / 2 ** 30).toFixed(1)} GiB`],
    ['OS', operatingSystem()],
    ['host compiler', versionOf('g++')],
    ['Windows compiler', versionOf('x86_64-w64-mingw32-g++-posix')],
    ['node', process.version],
    ['wine', versionOf('/usr/lib/wine/wine64')],
    ['date', new Date().toISOString()]
  ]
}

module.exports = { describeMachine }
