'use strict'
// A model of one renderer process's event table and render object store:
// what each operation answers and which records it writes. Pages are
// { id, browserId, url }; callbacks are compared by identity.
const { H, logText, wellFormed, unsigned } = require('./support')

// Event names and render object keys keep every UTF-16 unit and are ordered
// unit by unit.
const byUnits = (a, b) => (a < b ? -1 : a > b ? 1 : 0)

// The id an unregister names: an int32 or uint32 number (not -0) is an
// integer to CEF and reads as its 32 bits unsigned, so -1 names 4294967295;
// anything else stands for 0.
const requestedId = (list) => {
  const id = list.length >= 2 ? list[1] : undefined
  const integer = Number.isInteger(id) && !Object.is(id, -0) && id >= -(2 ** 31) && id <= 0xFFFFFFFF
  return integer ? id >>> 0 : 0
}

class BridgeModel {
  constructor () {
    // event key -> [{ page, callback, id }] in registration order
    this.events = new Map()
    // key -> { page, value, holders: Set of unsigned browser ids }
    this.objects = new Map()
    // The last registration id seen; ids are process-wide, so it is learnt.
    this.lastId = null
  }

  // registerEvent from |page|: { result, records } given the |actual| id.
  register (page, name, callback, actual) {
    const key = name
    if (!this.events.has(key)) this.events.set(key, [])
    const list = this.events.get(key)
    const same = list.find((r) => r.page === page && r.callback === callback)
    const from = `, from nIdentifier:${page.browserId}`
    if (same) {
      return { result: same.id, records: [H('ERROR', `RegisterEvent have same eventName:${logText(key)}, g_registerId:${same.id}${from}`)] }
    }
    const id = this.lastId === null && Number.isInteger(actual) && actual >= 1 ? actual : this.lastId + 1
    this.lastId = id
    list.push({ page, callback, id })
    return { result: id, records: [H('INFO', `RegisterEvent eventName:${logText(key)}, g_registerId:${id}${from}`)] }
  }

  unregister (page, list) {
    const key = list[0]
    const id = requestedId(list)
    const registrations = this.events.get(key)
    if (!registrations) return { result: true, records: [H('ERROR', `UnregisterEvent can not find eventName:${logText(key)}`)] }
    const kept = registrations.filter((r) => !(id === r.id || (id === 0 && r.page.browserId === page.browserId)))
    const count = registrations.length - kept.length
    this.events.set(key, kept)
    return {
      result: true,
      records: [H('INFO', `UnregisterEvent eventName:${logText(key)}, registerId:${id}, from nIdentifier:${page.browserId}, uCount:${count}`)]
    }
  }

  // A page fire's delivery: the registrations called, in order, and its record.
  pageFire (page, name) {
    const key = name
    const registrations = this.events.get(key)
    if (!registrations) return { called: [], records: [H('ERROR', `FireEvent can not find eventName:${logText(key)}`)] }
    const from = `, from nIdentifier:${page.browserId}`
    if (registrations.length === 0) return { called: [], records: [H('ERROR', `FireEvent can not find eventName:${logText(key)}${from}`)] }
    const to = registrations.map((r) => `${unsigned(r.page.browserId)}, `).join('')
    return { called: [...registrations], records: [H('INFO', `FireEvent eventName:${logText(key)}${from}, to:[${to}]`)] }
  }

  // A message fire of |name| with the parameter's |paramText|, aimed at
  // browser |target| (0 for all).
  messageFire (name, paramText, target) {
    // Message text travels as UTF-8: an unpaired surrogate arrives as U+FFFD.
    const key = wellFormed(name)
    const registrations = this.events.get(key)
    if (!registrations) return { called: [], records: [H('ERROR', `FireEvent can not find eventName:${logText(key)}`)] }
    const called = registrations.filter((r) => target === 0 || r.page.browserId === target)
    const head = `FireEvent eventName:${logText(key)}, param:${paramText}`
    if (called.length === 0) return { called, records: [H('ERROR', `FireEvent can not find eventName:${logText(key)}, param:${paramText}`)] }
    const to = target === 0 ? `[${called.map((r) => `${unsigned(r.page.browserId)}, `).join('')}]` : String(target)
    return { called, records: [H('INFO', `${head}, to nIdentifier:${to}`)] }
  }

  set (page, key, value) {
    const records = []
    const old = this.objects.get(key)
    if (old) records.push(H('ERROR', `do.it RenderObject is exist, it is created by: ${unsigned(old.page.browserId)}`))
    this.objects.set(key, { page, value, holders: new Set() })
    records.push(H('INFO', `do.it RenderObject set object identifier:${page.browserId}, key:${logText(key)}`))
    return { result: true, records }
  }

  // get (hold = true) or release (hold = false): the stored value or undefined.
  fetch (page, key, hold) {
    const entry = this.objects.get(key)
    const what = hold ? 'GetRenderObject' : 'ReleaseRenderObject'
    const line = `do.it RenderObject ${what} identifier:${page.browserId}, key:${logText(key)}`
    if (!entry) return { result: undefined, found: false, records: [H('ERROR', `${line} is not found`)] }
    if (hold) entry.holders.add(unsigned(page.browserId))
    else entry.holders.delete(unsigned(page.browserId))
    return { result: entry.value, found: true, records: [H('INFO', line)] }
  }

  delete (page, key) {
    const entry = this.objects.get(key)
    const shown = logText(key)
    if (!entry) return { result: false, records: [H('ERROR', `do.it RenderObject DeleteRenderObject : ${shown} is not found`)] }
    if (unsigned(entry.page.browserId) !== unsigned(page.browserId)) {
      return {
        result: false,
        records: [H('ERROR', `do.it RenderObject DeleteRenderObject:${shown} owner:${unsigned(entry.page.browserId)}, call:${page.browserId}`)]
      }
    }
    if (entry.holders.size > 0) {
      return { result: false, records: [H('ERROR', `do.it RenderObject DeleteRenderObject:${shown} is not can delete, ref browsers:${holderText(entry.holders)}`)] }
    }
    this.objects.delete(key)
    return { result: true, records: [H('INFO', `do.it RenderObject DeleteRenderObject:${shown}`)] }
  }

  // The clean-up when |page|'s context goes; |frame| tells whether the
  // release names a frame.
  release (page, frame) {
    const records = []
    for (const key of [...this.events.keys()].sort(byUnits)) {
      const kept = []
      for (const r of this.events.get(key)) {
        if (r.page === page) records.push(H('ERROR', `do.it callback OnContextReleased key:${logText(key)}, nIdentifier:${page.browserId}`))
        else kept.push(r)
      }
      if (kept.length === 0) this.events.delete(key)
      else this.events.set(key, kept)
    }
    for (const key of [...this.objects.keys()].sort(byUnits)) {
      const entry = this.objects.get(key)
      if (entry.page !== page) continue
      if (entry.holders.size > 0) {
        records.push(H('ERROR', `do.it RenderObject OnContextReleased key:${logText(key)}, refBrowser is not empty:${holderText(entry.holders)}`))
      }
      records.push(H('INFO', `do.it RenderObject OnContextReleased key:${logText(key)}`))
      this.objects.delete(key)
    }
    if (frame) records.push(H('INFO', `OnContextReleased identifier:${page.browserId}, url:${logText(page.url)}`))
    return records
  }
}

function holderText (holders) {
  return [...holders].sort((a, b) => a - b).join('')
}

module.exports = { BridgeModel }
