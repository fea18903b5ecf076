'use strict'
// The renderer host's JavaScript interface: renderer processes of the
// worker, their pages, and the browser process's part (requests, messages)
// and the peer application's part (named events) around them.

const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const { describeMessageArgument, ForcedDouble, NestedTooDeep } = require('./message_arguments')
const { readRecords } = require('./records')
const { historyStateUrl, fragmentUrl } = require('./same_document')

const repository = path.join(__dirname, '..', '..', '..')
// A relative KELO_RENDERER_HOST_ADDON is taken from the working directory,
// not looked up as a module name.
const addon = require(process.env.KELO_RENDERER_HOST_ADDON
  ? path.resolve(process.env.KELO_RENDERER_HOST_ADDON)
  : path.join(repository, 'build', 'host', 'bin', 'kelo_renderer_host.node'))

// The single-label host name that the browser process intercepts, as the
// extension script names it.
const reservedHost = /var requestHost = '([a-z0-9-]+)'/.exec(
  fs.readFileSync(path.join(repository, 'res', 'cef_meeting.js'), 'latin1'))[1]
const pageGlobals = fs.readFileSync(path.join(__dirname, 'page_globals.js'), 'latin1')
  .replace("'RESERVED_HOST'", JSON.stringify(reservedHost))

// Log folders made here go when the process exits: records stay readable
// after a renderer is closed.
const madeFolders = []
process.on('exit', () => {
  for (const folder of madeFolders) fs.rmSync(folder, { recursive: true, force: true })
})

function freshFolder () {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-renderer-'))
  madeFolders.push(folder)
  return folder
}

function originOf (url) {
  try {
    return new URL(url).origin
  } catch (e) {
    return 'null'
  }
}

class Page {
  constructor (renderer, id, browserId, url) {
    this._renderer = renderer
    this._id = id
    this.browserId = browserId
    this.url = url
    this.origin = originOf(url)
    this._console = []
  }

  // A plain copy of the completion value; a page exception becomes an Error
  // with the page's text ("Uncaught Error: boom") and, where V8 placed it,
  // location: { url, line, column } (the page's URL for its own script).
  eval (source) {
    return addon.evalInPage(this._id, source)
  }

  // Calls the native function |name| of the page's extensions as page
  // script would, with |args| as they are; answers a plain copy.
  callNative (name, ...args) {
    return addon.callNative(this._id, name, args)
  }

  expose (name, fn) {
    addon.exposeInPage(this._id, name, fn)
  }

  // With browser: false the page's browser went first: CEF then finds no
  // browser for the frame and releases the context without OnContextReleased.
  // A browser's main page (the first opened while it had none) takes its
  // subframes along, released first in the same way.
  release ({ frame = true, browser = true } = {}) {
    this._renderer._forget(addon.releasePage(this._id, frame, browser))
  }

  // { level: 'log' | 'info' | 'warn' | 'error' | 'debug', text } in order;
  // Tovrin4CEF.Logger.info writes level 'info', uncaught timer exceptions
  // 'error'.
  consoleMessages () {
    return this._console.map((message) => ({ ...message }))
  }
}

class Renderer {
  constructor ({ logFolder, scriptResource = true } = {}) {
    this.logFolder = logFolder || freshFolder()
    this._pages = new Map()
    this._storage = new Map()
    this._requestHandler = null
    this._consoleHandler = null
    this._id = addon.createRenderer((pageId, operation, ...args) =>
      this._serve(pageId, operation, args), this.logFolder, scriptResource, pageGlobals)
  }

  static double (value) {
    return new ForcedDouble(value)
  }

  openPage ({ browserId, url }) {
    const id = addon.openPage(this._id, browserId, url)
    const page = new Page(this, id, browserId, url)
    this._pages.set(id, page)
    return page
  }

  runTimers () {
    return addon.runTimers(this._id)
  }

  // Answers whether the worker handled the message; undefined when it was
  // sent while page script runs (from a callback, say): it then waits until
  // the running task ends, as Chromium delivers messages as tasks of their own.
  // False when it never reaches the worker: the browser has no page, or a
  // value is nested deeper than Chromium's IPC carries (message_arguments.js).
  sendProcessMessage (browserId, name, args = []) {
    let described
    try {
      described = args.map((arg) => describeMessageArgument(arg, addon.maxMessageValueDepth))
    } catch (e) {
      if (e instanceof NestedTooDeep) return false
      throw e
    }
    return addon.sendProcessMessage(this._id, browserId, name, described)
  }

  // Calls Execute of the handler serving native function |name| with no V8
  // context current; answers a plain copy of retval, throws its exception.
  executeOutsideContext (name, args = []) {
    return addon.executeOutsideContext(this._id, name, args)
  }

  records () {
    return readRecords(this.logFolder)
  }

  // An auto-reset event made the way the peer application makes it.
  peerEvent (name) {
    let handle = addon.createPeerEvent(name)
    return {
      signalled: (timeoutMs = 0) => addon.waitPeerEvent(handle, timeoutMs),
      close: () => {
        if (handle) addon.closePeerEvent(handle)
        handle = 0
      }
    }
  }

  onRequest (handler) {
    this._requestHandler = handler
  }

  // handler(page, { level, text, location }) as each console message is
  // kept, while the page runs: location is { url, line, column } of the page
  // script that logged it, or of the uncaught exception reported, when known.
  onConsole (handler) {
    this._consoleHandler = handler
  }

  // What the renderer served goes with it: its pages (each keeps its own
  // console messages for whoever holds it) and its local storage.
  close () {
    if (this._id === 0) return
    addon.closeRenderer(this._id)
    this._id = 0
    this._pages.clear()
    this._storage.clear()
  }

  // Released pages never ask the renderer for anything again.
  _forget (pageIds) {
    for (const id of pageIds) this._pages.delete(id)
  }

  _serve (pageId, operation, args) {
    const page = this._pages.get(pageId)
    switch (operation) {
      case 'console': {
        const [level, text, url, line, column] = args
        page._console.push({ level, text })
        const location = typeof url === 'string' ? { url, line, column } : undefined
        if (this._consoleHandler) this._consoleHandler(page, { level, text, location })
        return undefined
      }
      case 'storage':
        return this._storageOf(page.origin, args)
      case 'send':
        return this._answer(page, ...args)
      case 'historyUrl':
        return historyStateUrl(...args)
      case 'hashUrl':
        return fragmentUrl(...args)
      default:
        throw new Error(`the page globals asked for ${operation}`)
    }
  }

  _storageOf (origin, [operation, key, value]) {
    if (!this._storage.has(origin)) this._storage.set(origin, new Map())
    const items = this._storage.get(origin)
    switch (operation) {
      case 'getItem': return items.has(key) ? items.get(key) : null
      case 'setItem': items.set(key, value); return undefined
      case 'removeItem': items.delete(key); return undefined
      case 'clear': items.clear(); return undefined
      case 'key': return [...items.keys()][key] ?? null
      case 'length': return items.size
    }
  }

  // The browser process answers requests to the reserved host only; any
  // other request, or one with no handler installed, fails (null). A
  // handler's exception reaches the page as an Error thrown from send.
  _answer (page, method, url, headers, body) {
    let target
    try {
      target = new URL(url)
    } catch (e) {
      return null
    }
    if (target.protocol !== 'https:' || target.hostname !== reservedHost || !this._requestHandler) return null
    const answer = this._requestHandler({ browserId: page.browserId, method, url, headers, body })
    if (!answer) return null
    return { status: answer.status, responseText: answer.responseText == null ? '' : String(answer.responseText) }
  }
}

// For tests and benchmarks of the stand-in itself.
const testing = {
  // |atLoad|: script that the probe extension runs while a page's context
  // is made.
  installProbe: (renderer, atLoad) => addon.testing.installProbe(renderer._id, atLoad),
  installBench: (renderer) => addon.testing.installBench(renderer._id),
  exposeBareNative: (page, name) => addon.testing.exposeBareNative(page._id, name),
  callEach: (page, name, text, parse) => addon.testing.callEach(page._id, name, text, parse),
  // Enters a new CefV8Context of |page| from native code, calls |action|,
  // exits and calls |afterExit| while the context object lives; answers
  // whether Enter() succeeded.
  whileEntered: (page, action, afterExit) => addon.testing.whileEntered(page._id, action, afterExit),
  // Pages opened afterwards get the global keloContextCreated: what a
  // handler's OnContextCreated sees (testing_exports.h).
  probeContextCreated: (renderer) => addon.testing.probeContextCreated(renderer._id),
  detachBrowser: (page) => addon.testing.detachBrowser(page._id),
  refuseEnter: (page) => addon.testing.refuseEnter(page._id),
  watchConversionLimits: (on) => addon.testing.watchConversionLimits(on),
  conversionLimitsSeen: () => addon.testing.conversionLimitsSeen(),
  liveV8Wrappers: () => addon.testing.liveV8Wrappers(),
  // Page V8 contexts not yet freed by the garbage collector.
  livePageContexts: () => addon.testing.livePageContexts(),
  // Does now what Node's environment clean-up does at exit: closes every
  // renderer and unbinds the isolate, after which the host serves nothing.
  // For tests of what V8 still runs afterwards.
  cleanUpNow: () => addon.testing.cleanUpNow(),
  // { release (), refs () }: release answers true when the watch held the
  // handler's last reference; refs answers { one, atLeastOne }, what
  // HasOneRef and HasAtLeastOneRef say.
  watchHandler: (renderer, nativeName) => {
    const id = addon.testing.watchHandler(renderer._id, nativeName)
    return {
      release: () => addon.testing.releaseWatchedHandler(id),
      refs: () => addon.testing.watchedHandlerRefs(id)
    }
  }
}

module.exports = { Renderer, Page, testing, reservedHost }
