// keloClient as page script sees it in the KeloMeeting client: what
// cef_meeting.js (beside this file) gives every page, and the few members the
// client's other scripts provide before it runs.
//
// The native calls answer false, never throw, when the worker refuses their
// arguments, and write an ERROR record into the worker's log. The types below
// admit only calls the worker accepts. Argument lists may be readonly (`as
// const`): the worker only reads them.
//
// Page script runs in CEF 4430's Chromium 90: ES2021 and the DOM, no Node.js.
// Check it with lib ["es2021", "dom"] and no Node types (tsconfig.pages.json).

declare namespace KeloClient {
  /** Registration id of an event listener: an unsigned integer, 1 for the first registration of the renderer process. */
  type RegistrationId = number

  /**
   * A listener of an event, called in the page that registered it, with that page's global object (its
   * `window`) as `this`. It gets no argument when the event came without a parameter; a page's fire passes the JSON
   * text of its parameter, the browser process any value of its message.
   */
  type EventListener = (this: Window & typeof globalThis, param?: unknown) => void

  /** The four levels of page log records. */
  type LogLevel = 'debug' | 'info' | 'warning' | 'error'

  /** The wrappers of the worker's native function, one per module. */
  interface V8Execute {
    /**
     * Registers `listener` under the event name, for every fire of that name in this renderer process.
     * @returns the new registration id; the id of the existing registration when the same page already
     * registered the same function under that name; false when the list is not exactly a name and a
     * function.
     */
    event(funcName: 'registerEvent', listParam: readonly [eventName: string, listener: EventListener]): RegistrationId | false

    /**
     * Removes the registration `registrationId` under the event name, whichever page made it; without an
     * id, or with 0 or anything not an unsigned integer, removes every registration of the name made by
     * any page of this page's browser.
     * @returns true, also when nothing was removed; false when the list is empty or the name is not a
     * string.
     */
    event(funcName: 'unregisterEvent', listParam: readonly [eventName: string, registrationId?: RegistrationId]): boolean

    /**
     * Fires the event: every listener of the name in this renderer process, this page's own included, is
     * called later, from a zero-delay timer, with the JSON text of `param` (no argument when `param` is
     * undefined or a function).
     * @returns true at once, before any listener runs; false when `JSON.stringify` throws on `param`
     * (an object that contains itself, say): then nothing is fired.
     */
    event(funcName: 'fireEvent', listParam: readonly [eventName: string, param?: unknown]): boolean

    /**
     * Writes `text` as one record of the worker's log at the given level, exactly as it is.
     * @returns true; false when the list is not exactly one string. A level name other than the four is
     * answered true and writes nothing.
     */
    logger(funcName: LogLevel, listParam: readonly [text: string]): boolean

    /** The same as `keloClient.Meeting.setRenderObject(key, value)`. */
    renderObject(funcName: 'setRenderObject', listParam: readonly [key: string, value?: unknown]): boolean
    /** The same as `keloClient.Meeting.getRenderObject(key)` and `releaseRenderObject(key)`. */
    renderObject<T = unknown>(funcName: 'getRenderObject' | 'releaseRenderObject',
      listParam: readonly [key: string]): T | undefined
    /** The same as `keloClient.Meeting.deleteRenderObject(key)`. */
    renderObject(funcName: 'deleteRenderObject', listParam: readonly [key: string]): boolean

    /** The same as `keloClient.Meeting.fireEventToZuvo(eventName)`; further list elements are ignored. */
    zuvo(funcName: 'fireEventToZuvo', listParam: readonly [eventName: string]): boolean
  }

  interface Meeting {
    /**
     * Asks the client to create a meeting session. This worker does not serve session calls.
     * @returns undefined.
     */
    createSession(sessionId: unknown, sessionIdType: unknown, loadType: unknown, param: unknown,
      document: unknown, localPath: unknown, playMode: unknown, callback: unknown): undefined

    /**
     * Asks the client to close a meeting session. This worker does not serve session calls.
     * @returns undefined.
     */
    closeSession(sessionId: unknown, sessionIdType: unknown, callback: unknown): undefined

    /**
     * Sends a message to the client's session. This worker does not serve session calls.
     * @returns undefined.
     */
    sendJsMessage(messageName: unknown, messageBody: unknown): undefined

    /**
     * Subscribes to messages of the client's session. This worker does not serve session calls.
     * @returns undefined.
     */
    subscribeJsMessage(name: unknown, strDoc: unknown, callback: unknown): undefined

    /**
     * Ends a subscription to messages of the client's session. This worker does not serve session calls.
     * @returns undefined.
     */
    unsubscribeJsMessage(name: unknown, strDoc: unknown): undefined

    /** @returns always false. */
    isKeloChatExist(): false

    /**
     * Signals the peer application Zuvo: sets the named Windows event `eventName`, which Zuvo must have
     * created. The name is used as it is; nothing else is sent and nothing waits.
     * @returns true when the event was opened and set; false when no event of that name can be opened
     * (Zuvo did not create it, or it is another kind of object), or when `eventName` is not a string.
     */
    fireEventToZuvo(eventName: string): boolean

    /**
     * The client's command line, asked of the browser process (`keloClient.xmlHttpRequest`).
     * @returns the answer's text when its status is 200, else undefined.
     */
    getCmdLine(): string | undefined

    /**
     * Asks the browser process to clear the client's command line.
     * @returns true when the answer's status is 200, else false.
     */
    clearCmdLine(): boolean

    /**
     * Stores `value` under `key` in the browser process (a synchronous request, `postSyncCall`); null and
     * undefined are sent as the empty string.
     * @returns the answer's text; undefined when it is empty or the request failed.
     * @throws TypeError when `key` or `value` cannot be written as JSON (an object that contains itself).
     */
    setSessionData(key: string, value?: unknown): string | undefined

    /**
     * The value stored under `key` in the browser process (a synchronous request, `postSyncCall`).
     * @returns the answer's text; undefined when it is empty or the request failed.
     */
    getSessionData(key: string): string | undefined

    /**
     * Stores `value` itself (not a copy) under `key`, for every page of this renderer process. This page's
     * browser becomes its owner; a value already under `key` is replaced, whoever owns or holds it. The
     * value goes when this page's context goes (navigation, closing).
     * @returns true; false when `key` is not a string.
     */
    setRenderObject(key: string, value?: unknown): boolean

    /**
     * The value stored under `key`: the very object, so changes to it are seen by every page. This page's
     * browser then holds it, which keeps the owner from deleting it until released. `T` is what the page
     * expects under `key` (`getRenderObject<Seats>('seats')`): nothing checks that the value is one.
     * @returns the value; undefined when no value has that key; false when `key` is not a string.
     */
    getRenderObject<T = unknown>(key: string): T | undefined

    /**
     * Ends this page's browser's hold on the value under `key`; the value stays stored.
     * @returns the value; undefined when no value has that key; false when `key` is not a string.
     */
    releaseRenderObject<T = unknown>(key: string): T | undefined

    /**
     * Deletes the value under `key`. Only the browser that stored it may, and only while no browser
     * (its own included) holds it.
     * @returns true when the value was removed; false when no value has that key, when another browser
     * stored it, when a browser still holds it, or when `key` is not a string; never undefined.
     */
    deleteRenderObject(key: string): boolean
  }

  interface Util {
    /** The same function as `keloClient.Meeting.getCmdLine`. */
    getCmdLine(): string | undefined
  }

  interface Sessions {
    /**
     * The page's `localStorage` item `key`.
     * @returns the stored text; the text "undefined" (not the value) when the item is missing or empty.
     */
    cefItem(key: string): string
  }

  /** A completed request to the browser process. */
  interface CompletedRequest {
    readonly status: number
    readonly responseText: string
  }
}

declare var keloClient: {
  V8Execute: KeloClient.V8Execute
  Meeting: KeloClient.Meeting
  Util: KeloClient.Util
  Sessions: KeloClient.Sessions

  /** Called with no argument at all: sends nothing. @returns undefined. */
  postSyncCall(): undefined
  /**
   * A synchronous request to the browser process: POSTs the arguments after `module` and `func` as a JSON
   * array to the reserved request host, path `/<module>.<func>.<requestId>`, after increasing `requestId`.
   * @returns the answer's text; undefined when it is empty, when the request failed (then
   * `Tovrin4CEF.Logger.info` gets "XMLHttpRequest err:" and the error's message).
   * @throws TypeError when an argument cannot be written as JSON (an object that contains itself).
   */
  postSyncCall(module: string, func: string, ...args: unknown[]): string | undefined

  /** The id of the last synchronous request; from the client's other scripts. */
  requestId: number

  /** A request to the browser process, completed when it returns; from the client's other scripts. */
  xmlHttpRequest(module: string, func: string): KeloClient.CompletedRequest
}

/** From the client's other scripts; the extension script logs failed requests through it. */
declare var Tovrin4CEF: {
  Logger: {
    info(text: string): void
  }
}
