'use strict'
// What scripts/demo builds: the renderer host addon that its session runs,
// not the host preset's tests and benchmark. cmake is stood in for by a
// program that records its arguments, so nothing is built.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')

const repo = path.resolve(__dirname, '..', '..')

test('the demo builds the renderer host addon alone', () => {
  const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-demo-cmake-'))
  try {
    const calls = path.join(bin, 'calls')
    // Configuring succeeds; building is refused, which ends the demo there.
    fs.writeFileSync(path.join(bin, 'cmake'), `#!/bin/sh
printf '%s\\n' "$*" >>'${calls}'
[ "$1" != --build ]
`, { mode: 0o755 })
    const result = spawnSync(path.join(repo, 'scripts', 'demo'), ['-j', '1'], {
      cwd: repo, encoding: 'utf8', env: { ...process.env, PATH: `${bin}:${process.env.PATH}` }
    })
    assert.notEqual(result.status, 0, result.stderr)
    const builds = fs.readFileSync(calls, 'utf8').split('\n').filter((line) => line.startsWith('--build'))
    assert.equal(builds.length, 1, builds.join('\n'))
    // --target takes one or more names, up to the next option.
    const targets = []
    let inTargets = false
    for (const word of builds[0].split(' ')) {
      if (word.startsWith('-')) inTargets = word === '--target' || word === '-t'
      else if (inTargets) targets.push(word)
    }
    assert.deepEqual(targets, ['kelo_renderer_host'], builds[0])
  } finally {
    fs.rmSync(bin, { recursive: true, force: true })
  }
})
