'use strict'
// Shared by the event bus page tests: pages that register callbacks which
// report every call to the host, and the handler's records as [level, text].
const assert = require('node:assert/strict')
const { recordsSince, recorded } = require('./handlerRecords')

// A page whose callbacks report to |heard| as { page, tag, args, self }:
// self tells whether `this` was the page's own global object.
function openListeningPage (renderer, heard, { browserId, tag }) {
  const page = renderer.openPage({ browserId, url: `https://meeting.example/${tag}` })
  page.expose('hear', (entry) => heard.push(entry))
  page.eval(`var pageTag = ${JSON.stringify(tag)}
    function listener (tag, body) {
      return function () {
        hear({ page: pageTag, tag: tag, args: Array.prototype.slice.call(arguments),
          self: this === globalThis })
        if (body) body.apply(this, arguments)
      }
    }`)
  return page
}

// Registers a listener named |tag| under |eventName|; |body| is page source
// of a function run after the call is reported. Answers the page's result.
function listen (page, eventName, tag, body) {
  return page.eval(`keloClient.V8Execute.event('registerEvent', [${JSON.stringify(eventName)},
    listener(${JSON.stringify(tag)}${body ? ', ' + body : ''})])`)
}

function event (page, funcName, listSource) {
  return page.eval(`keloClient.V8Execute.event(${JSON.stringify(funcName)}, ${listSource})`)
}

// A page fire, run to its end.
function fire (renderer, page, listSource) {
  assert.equal(event(page, 'fireEvent', listSource), true)
  renderer.runTimers()
}

module.exports = { recordsSince, recorded, openListeningPage, listen, event, fire }
