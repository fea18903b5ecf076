'use strict'
// How renderer.sendProcessMessage's arguments become CefValues: described
// as [type, payload] for the addon.

class ForcedDouble {
  constructor (value) {
    if (typeof value !== 'number') throw new TypeError('Renderer.double takes a number')
    this.value = value
  }
}

function isPlainObject (value) {
  const prototype = Object.getPrototypeOf(value)
  return prototype === Object.prototype || prototype === null
}

function isInt32 (value) {
  return Number.isInteger(value) && value >= -2147483648 && value <= 2147483647 && !Object.is(value, -0)
}

// Thrown for a value that Chromium's IPC cannot carry for its nesting.
class NestedTooDeep extends Error {}

// null, boolean, integer in int32 range -> int, other number -> double,
// string, Buffer (any Uint8Array) -> binary, array -> list, plain object ->
// dictionary, Renderer.double(x) -> double. Chromium's IPC writes and reads
// a message's values nested at most |maxLevel| levels deep, the argument
// itself at level 1 and what a list or dictionary at level n holds at level
// n + 1: a value deeper than that throws NestedTooDeep (the message would
// never reach the renderer), and is not looked into further.
function describeMessageArgument (value, maxLevel) {
  return describe(value, 1, maxLevel)
}

function describe (value, level, maxLevel) {
  if (level > maxLevel) throw new NestedTooDeep()
  if (value === null) return ['null', null]
  if (value instanceof ForcedDouble) return ['double', value.value]
  switch (typeof value) {
    case 'boolean': return ['bool', value]
    case 'number': return [isInt32(value) ? 'int' : 'double', value]
    case 'string': return ['string', value]
  }
  if (value instanceof Uint8Array) return ['binary', value]
  const inner = (item) => describe(item, level + 1, maxLevel)
  if (Array.isArray(value)) return ['list', value.map(inner)]
  if (typeof value === 'object' && isPlainObject(value)) {
    return ['dictionary', Object.entries(value).map(([key, item]) => [key, inner(item)])]
  }
  throw new TypeError(`a process message cannot carry ${typeof value === 'object' ? 'this object' : typeof value}`)
}

module.exports = { describeMessageArgument, ForcedDouble, NestedTooDeep }
