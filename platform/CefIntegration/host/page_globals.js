// The page globals: what a browser page has, and the meeting client's other
// scripts give it, as far as the keloClient extension and page script that
// uses it need them. Runs as a V8 extension before the worker's own, in
// every page of a renderer; its native function KeloHost reaches the
// renderer host. The reserved request host's name replaces RESERVED_HOST
// before registration. Limits: the document is its URL and location only;
// location has href and hash; history.state is the object given (Chromium
// keeps a structured clone); no navigation leaves the document, and
// same-document ones are never throttled; a SecurityError is an Error
// named so, not a DOMException.
;(function (global) {
  // V8 requires the semicolon after a native declaration.
  native function KeloHost();

  var reservedHost = 'RESERVED_HOST'

  function text (args) {
    return Array.prototype.map.call(args, String).join(' ')
  }

  function consoleMethod (level) {
    return function () {
      KeloHost('console', level, text(arguments))
    }
  }

  global.console = {
    debug: consoleMethod('debug'),
    error: consoleMethod('error'),
    info: consoleMethod('info'),
    log: consoleMethod('log'),
    warn: consoleMethod('warn')
  }

  // Delays are not kept: every timer runs at the renderer's next runTimers.
  global.setTimeout = function (callback) {
    if (typeof callback !== 'function') return 0
    var call = ['setTimeout', callback].concat(
      Array.prototype.slice.call(arguments, 2))
    return KeloHost.apply(null, call)
  }

  global.clearTimeout = function (id) {
    KeloHost('clearTimeout', id)
  }

  // One storage per origin of the page's URL.
  function Storage () {}
  Storage.prototype.getItem = function (key) {
    return KeloHost('storage', 'getItem', String(key))
  }
  Storage.prototype.setItem = function (key, value) {
    KeloHost('storage', 'setItem', String(key), String(value))
  }
  Storage.prototype.removeItem = function (key) {
    KeloHost('storage', 'removeItem', String(key))
  }
  Storage.prototype.clear = function () {
    KeloHost('storage', 'clear')
  }
  Storage.prototype.key = function (index) {
    return KeloHost('storage', 'key', Number(index))
  }
  Object.defineProperty(Storage.prototype, 'length', {
    get: function () { return KeloHost('storage', 'length') }
  })
  global.localStorage = new Storage()

  function domError (name, message) {
    var error = new Error(message)
    error.name = name
    return error
  }

  // Synchronous requests only, as the meeting client makes them; a request
  // that fails throws a NetworkError from send, as Chromium does.
  function XMLHttpRequest () {
    this.readyState = 0
    this.status = 0
    this.statusText = ''
    this.responseText = ''
    this.response = ''
    this._method = null
    this._url = null
    this._headers = {}
    this._listeners = {}
  }
  XMLHttpRequest.UNSENT = 0
  XMLHttpRequest.OPENED = 1
  XMLHttpRequest.DONE = 4
  XMLHttpRequest.prototype.open = function (method, url, async) {
    if (async !== false) {
      throw domError('NotSupportedError',
        'The renderer host serves synchronous requests only.')
    }
    this._method = String(method).toUpperCase()
    this._url = String(url)
    this._headers = {}
    this.readyState = 1
  }
  XMLHttpRequest.prototype.setRequestHeader = function (name, value) {
    if (this.readyState !== 1) {
      throw domError('InvalidStateError', "Failed to execute 'setRequestHeader' on 'XMLHttpRequest': The object's state must be OPENED.")
    }
    name = String(name)
    value = String(value)
    this._headers[name] = name in this._headers
      ? this._headers[name] + ', ' + value
      : value
  }
  // A synchronous request dispatches no progress events: listeners are kept
  // but never called.
  XMLHttpRequest.prototype.addEventListener = function (type, listener) {
    (this._listeners[type] = this._listeners[type] || []).push(listener)
  }
  XMLHttpRequest.prototype.send = function (body) {
    if (this.readyState !== 1) {
      throw domError('InvalidStateError', "Failed to execute 'send' on 'XMLHttpRequest': The object's state must be OPENED.")
    }
    var answer = KeloHost('send', this._method, this._url, this._headers,
      body === undefined || body === null ? null : String(body))
    this.readyState = 4
    if (!answer) {
      throw domError('NetworkError', "Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" + this._url + "'.")
    }
    this.status = answer.status
    this.responseText = answer.responseText
    this.response = answer.responseText
  }
  global.XMLHttpRequest = XMLHttpRequest

  global.keloClient = {
    requestId: 0,
    // A completed POST to the browser process; a failed one has status 0.
    xmlHttpRequest: function (module, func) {
      var id = ++global.keloClient.requestId
      var request = new XMLHttpRequest()
      request.open('POST', 'https://' + reservedHost + '/' + module + '.' +
        func + '.' + id + '?', false)
      request.setRequestHeader('Content-Type', 'application/json')
      try {
        request.send('[]')
      } catch (e) {}
      return request
    }
  }

  // The window's 'error' event, as far as uncaught exceptions need it:
  // onerror, then the listeners in the order added; a listener added twice
  // runs once.
  global.onerror = null
  var errorListeners = []
  global.addEventListener = function (type, listener) {
    if (type === 'error' && typeof listener === 'function' &&
        errorListeners.indexOf(listener) < 0) {
      errorListeners.push(listener)
    }
  }
  global.removeEventListener = function (type, listener) {
    var at = type === 'error' ? errorListeners.indexOf(listener) : -1
    if (at >= 0) errorListeners.splice(at, 1)
  }

  // Blink's report of an uncaught exception: an ErrorEvent at the window,
  // whose handlers run at once; then the console shows the message unless a
  // handler handled it (onerror answered true, or a listener called
  // preventDefault). An exception a handler throws goes to the console only.
  // The renderer host takes this function when the page opens; page script
  // never sees it.
  function reportException (message, source, line, column, error) {
    var event = {
      type: 'error',
      message: message,
      filename: source,
      lineno: line,
      colno: column,
      error: error,
      defaultPrevented: false,
      preventDefault: function () { this.defaultPrevented = true }
    }
    var handlers = [function () {
      if (typeof global.onerror === 'function' &&
          global.onerror(message, source, line, column, error) === true) {
        event.preventDefault()
      }
    }].concat(errorListeners.map(function (listener) {
      return function () { listener.call(global, event) }
    }))
    handlers.forEach(function (handler) {
      try {
        handler()
      } catch (e) {
        KeloHost('console', 'error', 'Uncaught ' + String(e))
      }
    })
    if (!event.defaultPrevented) KeloHost('console', 'error', message, source, line, column)
  }
  Object.defineProperty(global, 'keloReportException', {
    value: reportException, configurable: true
  })

  // The window's own names, as every Chromium page has them: window and
  // document cannot be replaced (a page's assignment does nothing), self
  // can. The document is only its URL and location here.
  Object.defineProperty(global, 'window', {
    get: function () { return global }, enumerable: true
  })
  global.self = global

  // The document's URL: where the page was opened, then wherever a
  // same-document navigation took it (history.pushState or replaceState, a
  // new location.hash; same_document.js says where, as Blink does); the
  // frame reports it as its URL. Navigations to other documents are not
  // served here.
  function documentUrl () {
    return KeloHost('url')
  }

  var location = {
    toString: function () { return documentUrl() }
  }
  Object.defineProperty(location, 'href', { get: documentUrl, enumerable: true })
  Object.defineProperty(location, 'hash', {
    get: function () {
      var url = documentUrl()
      var at = url.indexOf('#')
      return at < 0 || at === url.length - 1 ? '' : url.slice(at)
    },
    set: function (hash) {
      var url = KeloHost('hashUrl', documentUrl(), String(hash))
      if (url !== null) KeloHost('setUrl', url)
    },
    enumerable: true
  })
  Object.defineProperty(global, 'location', {
    get: function () { return location }, enumerable: true
  })

  var historyState = null
  function changeHistory (method) {
    return function (state, title, url) {
      var answer = KeloHost('historyUrl', method, documentUrl(),
        url === undefined || url === null ? null : String(url))
      if (answer.refusal !== undefined) throw domError('SecurityError', answer.refusal)
      KeloHost('setUrl', answer.url)
      historyState = state === undefined ? null : state
    }
  }
  var history = {
    pushState: changeHistory('pushState'),
    replaceState: changeHistory('replaceState')
  }
  Object.defineProperty(history, 'state', {
    get: function () { return historyState }, enumerable: true
  })
  // A read-only accessor of the window, as in Chromium: assigning to it
  // does nothing (a TypeError in strict code).
  Object.defineProperty(global, 'history', {
    get: function () { return history }, enumerable: true, configurable: true
  })

  var document = {}
  Object.defineProperty(document, 'URL', { get: documentUrl, enumerable: true })
  Object.defineProperty(document, 'location', {
    get: function () { return location }, enumerable: true
  })
  Object.defineProperty(global, 'document', {
    get: function () { return document }, enumerable: true
  })

  global.Tovrin4CEF = {
    Logger: {
      info: function (text) {
        KeloHost('console', 'info', String(text))
      }
    }
  }
})(this)
