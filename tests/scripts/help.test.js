// Every script and benchmark answers --help with its usage and starts no
// work: each runs with --help in a copy of scripts/ and bench/ that has
// nothing built or installed beside it, must end with status 0 and print
// its usage, and must leave the copy as it found it (no build folder, no
// log, no results written).

'use strict'

const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const { after, before, describe, test } = require('node:test')

const repo = path.resolve(__dirname, '..', '..')
// Bounds a script that hangs instead of answering; no answer takes long.
const RUN_TIMEOUT_MS = 120000

function programs () {
  const scripts = fs.readdirSync(path.join(repo, 'scripts')).map((name) => `scripts/${name}`)
  const benchmarks = fs.readdirSync(path.join(repo, 'bench'))
    .filter((name) => name.endsWith('.js')).map((name) => `bench/${name}`)
  return [...scripts, 'bench/run', ...benchmarks]
}

// Every file under |folder| with its size and time of last change.
function snapshot (folder) {
  const files = {}
  for (const entry of fs.readdirSync(folder, { recursive: true })) {
    const stat = fs.statSync(path.join(folder, entry))
    files[entry] = stat.isDirectory() ? 'folder' : `${stat.size} ${stat.mtimeMs}`
  }
  return files
}

describe('--help', () => {
  let copy
  before(() => {
    copy = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-help-'))
    for (const folder of ['scripts', 'bench']) {
      fs.cpSync(path.join(repo, folder), path.join(copy, folder), { recursive: true })
    }
  })
  after(() => fs.rmSync(copy, { recursive: true, force: true }))

  for (const program of programs()) {
    test(`${program} prints its usage and does nothing else`, () => {
      const before = snapshot(copy)
      const file = path.join(copy, program)
      const [command, args] = program.endsWith('.js')
        ? [process.execPath, [file, '--help']]
        : [file, ['--help']]
      const run = spawnSync(command, args, { cwd: copy, encoding: 'utf8', timeout: RUN_TIMEOUT_MS })
      assert.equal(run.error, undefined, `${program} did not end: ${run.error}`)
      assert.equal(run.status, 0, `${program} --help: ${run.stdout}${run.stderr}`)
      assert.match(run.stdout, /\S/, `${program} --help printed nothing`)
      assert.deepEqual(snapshot(copy), before, `${program} --help changed files beside it`)
    })
  }
})
