// keloClient: the meeting client's bridge from page script to the renderer
// process (event bus, page log, render objects, peer signals) and to the
// browser process (synchronous requests). keloClient itself, its requestId
// and xmlHttpRequest, and Tovrin4CEF.Logger come from the client's other
// scripts.
if (!keloClient.V8Execute) keloClient.V8Execute = {}
if (!keloClient.Meeting) keloClient.Meeting = {}
if (!keloClient.Util) keloClient.Util = {}
if (!keloClient.Sessions) keloClient.Sessions = {}

;(function () {
  // Served by the worker; declared here so that no page gets them as globals.
  // V8 requires the semicolons after native declarations.
  native function KeloV8Execute();
  native function IPCSession();

  // Intercepted by the browser process, which answers postSyncCall requests.
  var requestHost = 'kelo-ipc'

  var V8Execute = keloClient.V8Execute
  var Meeting = keloClient.Meeting

  V8Execute.event = function (funcName, listParam) {
    if (funcName !== 'fireEvent') {
      return KeloV8Execute('Tovrin4CEF.Event', funcName, listParam)
    }
    var eventName = listParam[0]
    var paramText
    try {
      paramText = JSON.stringify(listParam[1])
    } catch (e) {
      console.error('fireEvent JSON.stringify error ' + eventName)
      return false
    }
    // Delivery never runs inside the firing call.
    setTimeout(function () {
      KeloV8Execute('Tovrin4CEF.Event', 'fireEvent', [eventName, paramText])
    }, 0)
    return true
  }

  V8Execute.logger = function (funcName, listParam) {
    return KeloV8Execute('Tovrin4CEF.Logger', funcName, listParam)
  }

  V8Execute.renderObject = function (funcName, listParam) {
    return KeloV8Execute('Tovrin4CEF.RenderObject', funcName, listParam)
  }

  V8Execute.zuvo = function (funcName, listParam) {
    return KeloV8Execute('Tovrin4CEF.Zuvo', funcName, listParam)
  }

  Meeting.createSession = function (sessionId, sessionIdType, loadType, param,
    document, localPath, playMode, callback) {
    return IPCSession('Meeting', 'CreateSession', sessionId, sessionIdType,
      loadType, param, document, localPath, playMode, callback)
  }

  Meeting.closeSession = function (sessionId, sessionIdType, callback) {
    return IPCSession('Meeting', 'CloseSession', sessionId, sessionIdType,
      callback)
  }

  Meeting.sendJsMessage = function (messageName, messageBody) {
    return IPCSession('Meeting', 'SendJsMessage', messageName, messageBody)
  }

  Meeting.subscribeJsMessage = function (name, strDoc, callback) {
    return IPCSession('Meeting', 'SubscribeJsMessage', name, strDoc, callback)
  }

  Meeting.unsubscribeJsMessage = function (name, strDoc) {
    return IPCSession('Meeting', 'UnsubscribeJsMessage', name, strDoc)
  }

  Meeting.isKeloChatExist = function () {
    return false
  }

  Meeting.fireEventToZuvo = function (eventname) {
    return V8Execute.zuvo('fireEventToZuvo', [eventname])
  }

  Meeting.getCmdLine = function () {
    var request = keloClient.xmlHttpRequest('Meeting', 'GetCmdLine')
    return request.status === 200 ? request.responseText : undefined
  }

  Meeting.clearCmdLine = function () {
    var request = keloClient.xmlHttpRequest('Meeting', 'ClearCmdLine')
    return request.status === 200
  }

  Meeting.setSessionData = function (key, value) {
    if (value === null || value === undefined) value = ''
    return keloClient.postSyncCall('Meeting', 'SetSessionData', key, value)
  }

  Meeting.getSessionData = function (key) {
    return keloClient.postSyncCall('Meeting', 'GetSessionData', key)
  }

  Meeting.setRenderObject = function (key, obj) {
    return V8Execute.renderObject('setRenderObject', [key, obj])
  }

  Meeting.getRenderObject = function (key) {
    return V8Execute.renderObject('getRenderObject', [key])
  }

  Meeting.releaseRenderObject = function (key) {
    return V8Execute.renderObject('releaseRenderObject', [key])
  }

  Meeting.deleteRenderObject = function (key) {
    return V8Execute.renderObject('deleteRenderObject', [key])
  }

  function reportTransfer (event) {
    console.info('xhr:' + event.type + ': ' + event.loaded +
      ' bytes transferred')
  }

  // POSTs the arguments after the first two as a JSON array to
  // https://<requestHost>/<module>.<func>.<requestId>? and answers the
  // response text, or undefined when there is none.
  keloClient.postSyncCall = function (module, func) {
    if (arguments.length === 0) return undefined
    keloClient.requestId += 1
    var url = 'https://' + requestHost + '/' + module + '.' + func + '.' +
      keloClient.requestId + '?'
    var body = JSON.stringify(Array.prototype.slice.call(arguments, 2))
    var request = new XMLHttpRequest()
    request.open('POST', url, false)
    request.setRequestHeader('Content-Type', 'application/json')
    request.addEventListener('error', reportTransfer)
    request.addEventListener('abort', reportTransfer)
    try {
      request.send(body)
    } catch (e) {
      Tovrin4CEF.Logger.info('XMLHttpRequest err:' + e.message)
      return undefined
    }
    if (request.readyState === 4 && request.responseText !== '') {
      return request.responseText
    }
    return undefined
  }

  keloClient.Sessions.cefItem = function (key) {
    var item = localStorage.getItem(key)
    return item || 'undefined'
  }

  keloClient.Util.getCmdLine = Meeting.getCmdLine
})()
