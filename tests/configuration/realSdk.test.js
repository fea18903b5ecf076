// The real-SDK configuration (KELO_REAL_SDK), configured with the win32
// toolchain against a small made-up distribution laid out as CEF's binary
// distribution and the client's SDK are: what gets compiled with which
// headers and flags, and what the worker links. Read through CMake's file
// API; nothing is built.

'use strict'

const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const { after, before, describe, test } = require('node:test')

const repo = path.resolve(__dirname, '..', '..')
const toolchain = path.join(repo, 'cmake', 'toolchains', 'mingw-i686.cmake')

// Every listed file exists, as in a distribution; the lists that a wrapper
// must not compile (libcef's own side, macOS) name files too.
const CEF_PATHS = `{
  'variables': {
    'autogen_library_side': [
      'libcef_dll/cpptoc/frame_cpptoc.cc',
    ],
    'autogen_client_side': [
      'libcef_dll/ctocpp/frame_ctocpp.cc',
      'libcef_dll/ctocpp/frame_ctocpp.h',
    ],
  },
}
`
const CEF_PATHS2 = `{
  'variables': {
    'libcef_sources_common': [
      'libcef_dll/libcef_dll.cc',
    ],
    'libcef_dll_wrapper_sources_base': [
      'libcef_dll/base/cef_logging.cc',
    ],
    'libcef_dll_wrapper_sources_common': [
      'libcef_dll/transfer_util.h',
      'libcef_dll/wrapper/libcef_dll_wrapper.cc',
    ],
    'libcef_dll_wrapper_sources_mac': [
      'libcef_dll/wrapper/libcef_dll_dylib.cc',
    ],
  },
}
`
const WRAPPER_SOURCES = [
  'libcef_dll/base/cef_logging.cc',
  'libcef_dll/ctocpp/frame_ctocpp.cc',
  'libcef_dll/wrapper/libcef_dll_wrapper.cc'
]
const CEF_VERSION = '90.6.7+g0a1b2c3+chromium-90.0.4430.212'
const ATOMICS_HEADER = 'include/base/internal/cef_atomicops_x86_gcc.h'
const WORKER_TARGETS = ['KeloMeeting.worker', 'kelo_renderer_side',
  'kelo_worker_frame', 'kelo_worker_startup']

function write (file, text = '') {
  fs.mkdirSync(path.dirname(file), { recursive: true })
  fs.writeFileSync(file, text)
}

// A distribution and a client SDK in |root|; returns the cache settings
// that name them.
function makeSdks (root) {
  const cef = path.join(root, 'cef_binary')
  const files = {
    'cef_paths.gypi': CEF_PATHS,
    'cef_paths2.gypi': CEF_PATHS2,
    'include/cef_v8.h': '',
    'include/cef_version.h': `#define CEF_VERSION "${CEF_VERSION}"\n#define CHROME_VERSION_BUILD 4430\n`,
    [ATOMICS_HEADER]: '',
    'Release/libcef.lib': ''
  }
  for (const list of [CEF_PATHS, CEF_PATHS2]) {
    for (const [, file] of list.matchAll(/'(libcef_dll\/[^']+)'/g)) files[file] = ''
  }
  for (const [file, text] of Object.entries(files)) write(path.join(cef, file), text)
  const client = path.join(root, 'client')
  for (const file of ['include/CefIntegration.h', 'include/LogManager.h',
    'lib/CefIntegration.lib', 'lib/LogManager.lib']) {
    write(path.join(client, file))
  }
  return {
    KELO_CEF_ROOT: cef,
    KELO_CLIENT_INCLUDE_DIR: path.join(client, 'include'),
    KELO_CLIENT_CEF_INTEGRATION_LIBRARY: path.join(client, 'lib', 'CefIntegration.lib'),
    KELO_CLIENT_LOG_MANAGER_LIBRARY: path.join(client, 'lib', 'LogManager.lib')
  }
}

// |windows| false: with this machine's own compiler.
function configure (build, settings, { windows = true } = {}) {
  write(path.join(build, '.cmake', 'api', 'v1', 'query', 'codemodel-v2'))
  const definitions = Object.entries({ KELO_REAL_SDK: 'ON', ...settings })
    .map(([name, value]) => `-D${name}=${value}`)
  return spawnSync('cmake', ['-S', repo, '-B', build, ...(windows ? ['--toolchain', toolchain] : []),
    '-DCMAKE_BUILD_TYPE=RelWithDebInfo', ...definitions], { encoding: 'utf8' })
}

// Configures against SDKs made by makeSdks and changed by |change|; answers
// cmake's result with its standard error on one line.
function configureChanged (change, options) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-real-sdk-'))
  try {
    const settings = makeSdks(root)
    change(settings)
    const result = configure(path.join(root, 'build'), settings, options)
    return { ...result, error: result.stderr.replace(/\s+/g, ' ') }
  } finally {
    fs.rmSync(root, { recursive: true, force: true })
  }
}

// What a wrong |setting|'s message says after what is wrong: how to set it.
const howToSet = (setting) => new RegExp(`set it, [^]*?: the environment variable ${setting} ` +
  `\\(presets shipping, win32-real-sdk\\) or -D${setting}=<(file|folder)>`)

// The targets of the configuration, by name, as the file API describes them.
function readTargets (build) {
  const reply = path.join(build, '.cmake', 'api', 'v1', 'reply')
  const read = (file) => JSON.parse(fs.readFileSync(path.join(reply, file), 'utf8'))
  const index = fs.readdirSync(reply).find((file) => file.startsWith('index-'))
  const codemodel = read(read(index).reply['codemodel-v2'].jsonFile)
  const targets = new Map()
  for (const { name, jsonFile } of codemodel.configurations[0].targets) {
    targets.set(name, read(jsonFile))
  }
  return targets
}

function compiledSources (target) {
  return target.sources.filter((source) => source.compileGroupIndex !== undefined)
    .map((source) => source.path)
}

function fragments (group) {
  return group.compileCommandFragments.map(({ fragment }) => fragment).join(' ')
}

describe('real-SDK configuration', () => {
  let root, settings, targets, output
  before(() => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-real-sdk-'))
    settings = makeSdks(root)
    const result = configure(path.join(root, 'build'), settings)
    assert.equal(result.status, 0, result.stderr)
    output = result.stdout
    targets = readTargets(path.join(root, 'build'))
  })
  after(() => fs.rmSync(root, { recursive: true, force: true }))

  test('builds the product and CEF\'s wrapper, no stand-in, test or benchmark', () => {
    const built = [...targets.values()].filter((target) => target.type !== 'UTILITY')
      .map((target) => target.name).sort()
    assert.deepEqual(built, [...WORKER_TARGETS, 'kelo_breakpad', 'libcef_dll_wrapper'].sort())
  })

  test('a successful configuration ends with what it found: CEF\'s version and what the worker links', () => {
    const summary = output.split('\n').filter((line) => line.startsWith('-- KELO_REAL_SDK: '))
      .join('\n')
    assert.ok(output.trimEnd().split('\n').slice(-6).join('\n').includes(summary), output)
    assert.ok(summary.includes(`CEF ${CEF_VERSION} in ${settings.KELO_CEF_ROOT}`), output)
    for (const library of [settings.KELO_CLIENT_CEF_INTEGRATION_LIBRARY,
      settings.KELO_CLIENT_LOG_MANAGER_LIBRARY,
      path.join(settings.KELO_CEF_ROOT, 'Release', 'libcef.lib')]) {
      assert.ok(summary.includes(library), `${library} in:\n${summary}`)
    }
  })

  test('the wrapper compiles the distribution\'s wrapper lists, with CEF\'s own flags', () => {
    const wrapper = targets.get('libcef_dll_wrapper')
    const cef = settings.KELO_CEF_ROOT
    assert.deepEqual(compiledSources(wrapper).sort(),
      WRAPPER_SOURCES.map((file) => path.join(cef, file)))
    for (const group of wrapper.compileGroups) {
      assert.ok(group.defines.some(({ define }) => define === 'WRAPPING_CEF_SHARED'))
      assert.match(fragments(group), /(^| )-w( |$)/)
      assert.doesNotMatch(fragments(group), /-pedantic-errors|-Wall/)
    }
  })

  test('the worker sees CEF and the client as system headers, sdk/ nowhere, and keeps its strictness', () => {
    for (const name of WORKER_TARGETS) {
      for (const group of targets.get(name).compileGroups.filter((g) => g.language === 'CXX')) {
        const system = group.includes.filter((include) => include.isSystem)
          .map((include) => include.path)
        assert.ok(system.includes(settings.KELO_CEF_ROOT), name)
        assert.ok(system.includes(settings.KELO_CLIENT_INCLUDE_DIR), name)
        for (const include of group.includes) {
          assert.ok(!include.path.startsWith(path.join(repo, 'sdk')), `${name}: ${include.path}`)
          assert.ok(!include.path.startsWith(path.join(repo, 'platform')), `${name}: ${include.path}`)
        }
        assert.match(fragments(group), /-Wall -Wextra -pedantic-errors/, name)
        // cef_string_wrappers.h needs <cstring> under libstdc++.
        assert.match(fragments(group), /-include \S+libstdcxx_compat\.h/, name)
        assert.ok(!group.defines?.some(({ define }) => define === 'WRAPPING_CEF_SHARED'), name)
      }
    }
  })

  test('the worker links the client\'s import libraries, the wrapper, then libcef', () => {
    const libraries = targets.get('KeloMeeting.worker').link.commandFragments
      .filter(({ role }) => role === 'libraries').map(({ fragment }) => fragment)
    const at = (pattern) => libraries.findIndex((fragment) => pattern.test(fragment))
    assert.ok(libraries.includes(settings.KELO_CLIENT_CEF_INTEGRATION_LIBRARY))
    assert.ok(libraries.includes(settings.KELO_CLIENT_LOG_MANAGER_LIBRARY))
    const wrapper = at(/libcef_dll_wrapper\.a$/)
    const libcef = libraries.indexOf(path.join(settings.KELO_CEF_ROOT, 'Release', 'libcef.lib'))
    assert.ok(wrapper >= 0 && libcef > wrapper, libraries.join(' '))
  })
})

describe('real-SDK configuration refuses an incomplete or wrong SDK', () => {
  const cases = [
    {
      what: 'the client\'s LogManager import library missing',
      change: (settings) => fs.rmSync(settings.KELO_CLIENT_LOG_MANAGER_LIBRARY),
      setting: 'KELO_CLIENT_LOG_MANAGER_LIBRARY',
      error: /KELO_CLIENT_LOG_MANAGER_LIBRARY: \S+LogManager\.lib missing/
    },
    {
      what: 'the client\'s CefIntegration import library not named',
      change: (settings) => { settings.KELO_CLIENT_CEF_INTEGRATION_LIBRARY = '' },
      setting: 'KELO_CLIENT_CEF_INTEGRATION_LIBRARY',
      error: /KELO_CLIENT_CEF_INTEGRATION_LIBRARY is not set/
    },
    {
      what: 'a folder named as the client\'s LogManager import library',
      change: (settings) => {
        settings.KELO_CLIENT_LOG_MANAGER_LIBRARY = path.dirname(settings.KELO_CLIENT_LOG_MANAGER_LIBRARY)
      },
      setting: 'KELO_CLIENT_LOG_MANAGER_LIBRARY',
      error: /KELO_CLIENT_LOG_MANAGER_LIBRARY: \S+lib is a folder, not a file/
    },
    {
      what: 'the client\'s headers folder without LogManager.h',
      change: (settings) => fs.rmSync(path.join(settings.KELO_CLIENT_INCLUDE_DIR, 'LogManager.h')),
      setting: 'KELO_CLIENT_INCLUDE_DIR',
      error: /KELO_CLIENT_INCLUDE_DIR: \S+include lacks the file\(s\) LogManager\.h/
    },
    {
      what: 'no distribution named',
      change: (settings) => { settings.KELO_CEF_ROOT = '' },
      setting: 'KELO_CEF_ROOT',
      error: /KELO_CEF_ROOT is not set/
    },
    {
      what: 'a distribution root that does not exist',
      change: (settings) => { settings.KELO_CEF_ROOT += '-moved' },
      setting: 'KELO_CEF_ROOT',
      error: /KELO_CEF_ROOT: \S+cef_binary-moved does not exist/
    },
    {
      what: 'libcef\'s import library missing where the distribution should have it',
      change: (settings) => fs.rmSync(path.join(settings.KELO_CEF_ROOT, 'Release', 'libcef.lib')),
      setting: 'KELO_CEF_LIBRARY',
      error: /KELO_CEF_LIBRARY: \S+Release\/libcef\.lib missing/
    },
    {
      what: 'a distribution of another branch',
      change: (settings) => write(path.join(settings.KELO_CEF_ROOT, 'include', 'cef_version.h'),
        '#define CHROME_VERSION_BUILD 4472\n'),
      setting: 'KELO_CEF_ROOT',
      error: /no distribution of CEF branch 4430/
    },
    {
      what: 'a Windows distribution without the atomics header that g++ needs',
      change: (settings) => fs.rmSync(path.join(settings.KELO_CEF_ROOT, ATOMICS_HEADER)),
      setting: 'KELO_CEF_ROOT',
      error: /cef_atomicops_x86_gcc\.h missing: with g\+\+/
    },
    {
      what: 'a distribution that lacks wrapper sources its lists name',
      change: (settings) => {
        for (const file of ['libcef_dll/base/cef_logging.cc', 'libcef_dll/ctocpp/frame_ctocpp.cc']) {
          fs.rmSync(path.join(settings.KELO_CEF_ROOT, file))
        }
      },
      setting: 'KELO_CEF_ROOT',
      error: /KELO_CEF_ROOT: \S+ lacks 2 of the 3 wrapper sources that its cef_paths\.gypi and cef_paths2\.gypi list [^]*: libcef_dll\/base\/cef_logging\.cc libcef_dll\/ctocpp\/frame_ctocpp\.cc /
    }
  ]
  for (const { what, change, setting, error } of cases) {
    test(`${what}: the setting, what is wrong, how to set it`, () => {
      const result = configureChanged(change)
      assert.notEqual(result.status, 0)
      assert.match(result.error, error)
      assert.match(result.error.slice(result.error.search(error)), howToSet(setting))
      // The setting's own message, not CMake's about a call it broke or a
      // source it could not find.
      assert.doesNotMatch(result.stderr,
        /incorrect (number of )?arguments|Cannot find source file|No SOURCES given/, result.stderr)
    })
  }

  test('every wrong setting is reported in one configuration run, under one error', () => {
    const result = configureChanged((settings) => {
      fs.rmSync(settings.KELO_CLIENT_LOG_MANAGER_LIBRARY)
      settings.KELO_CLIENT_CEF_INTEGRATION_LIBRARY = ''
      fs.rmSync(path.join(settings.KELO_CEF_ROOT, 'libcef_dll', 'wrapper', 'libcef_dll_wrapper.cc'))
    })
    assert.notEqual(result.status, 0)
    assert.equal(result.stderr.match(/CMake Error/g).length, 1, result.stderr)
    assert.match(result.error, /3 wrong setting/)
    for (const setting of ['KELO_CLIENT_LOG_MANAGER_LIBRARY', 'KELO_CLIENT_CEF_INTEGRATION_LIBRARY', 'KELO_CEF_ROOT']) {
      assert.match(result.error, howToSet(setting))
    }
  })

  test('a compiler for another system than Windows is named with the settings', () => {
    const result = configureChanged((settings) => { settings.KELO_CEF_ROOT = '' }, { windows: false })
    assert.notEqual(result.status, 0)
    assert.match(result.error, /builds the Windows worker: use a Windows compiler configure with the preset win32-real-sdk/)
    assert.match(result.error, howToSet('KELO_CEF_ROOT'))
  })
})
