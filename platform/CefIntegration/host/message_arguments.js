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

// null, boolean, integer in int32 range -> int, other number -> double,
// string, Buffer (any Uint8Array) -> binary, array -> list, plain object ->
// dictionary, Renderer.double(x) -> double. Lists and dictionaries may nest
// |maxDepth| levels deep, the argument itself counted.
function describeMessageArgument (value, maxDepth) {
  return describe(value, maxDepth, maxDepth)
}

function describe (value, levelsLeft, maxDepth) {
  if (value === null) return ['null', null]
  if (value instanceof ForcedDouble) return ['double', value.value]
  switch (typeof value) {
    case 'boolean': return ['bool', value]
    case 'number': return [isInt32(value) ? 'int' : 'double', value]
    case 'string': return ['string', value]
  }
  if (value instanceof Uint8Array) return ['binary', value]
  const nested = Array.isArray(value) || (typeof value === 'object' && isPlainObject(value))
  if (nested && levelsLeft === 0) {
    throw new RangeError(`a process message argument is nested deeper than ${maxDepth} levels`)
  }
  const inner = (item) => describe(item, levelsLeft - 1, maxDepth)
  if (Array.isArray(value)) return ['list', value.map(inner)]
  if (nested) return ['dictionary', Object.entries(value).map(([key, item]) => [key, inner(item)])]
  throw new TypeError(`a process message cannot carry ${typeof value === 'object' ? 'this object' : typeof value}`)
}

module.exports = { describeMessageArgument, ForcedDouble }
