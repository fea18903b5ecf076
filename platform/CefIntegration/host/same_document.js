'use strict'
// Same-document navigations as Blink makes them: history.pushState and
// replaceState (History::UrlForState, CanChangeToUrl and the SecurityError of
// StateObjectAdded) and a new location.hash (Location::setHash). URLs are
// Node's WHATWG URLs, which Chromium's canonical form matches for the URLs
// pages use; a URL that does not parse is named as the page gave it.

// The longest URL that Blink's messages name whole (KURL::ElidedString).
const longestUnelidedUrl = 1024

function elided (url) {
  if (url.length <= longestUnelidedUrl) return url
  return `${url.slice(0, 511)}...${url.slice(-510)}`
}

function parsed (url, base) {
  try {
    return new URL(url, base)
  } catch (e) {
    return null
  }
}

// The origin as Blink's SecurityOrigin writes it; file: is local, not
// opaque, and every document of it has the one origin "file://".
function originOf (url) {
  if (url && url.protocol === 'file:') return { text: 'file://', local: true }
  if (!url || url.origin === 'null') return { text: 'null', opaque: true }
  return { text: url.origin }
}

const beforeQuery = (url) => url.href.split(/[?#]/, 1)[0]
const beforePath = (url) =>
  url.href.slice(0, url.href.length - (url.pathname + url.search + url.hash).length)

// An opaque or local document may change only its query and fragment (so
// that data: and file: pages may); any other may change its path as well,
// but neither scheme, user, host nor port.
function canChangeToUrl (target, document) {
  if (!target || !document) return false
  const origin = originOf(document)
  if (origin.opaque || origin.local) return beforeQuery(target) === beforeQuery(document)
  if (beforePath(target) !== beforePath(document)) return false
  const requested = originOf(target)
  return !requested.opaque && requested.text === origin.text
}

// Where pushState or replaceState (|method|) with |url| (null when not
// given) takes the document at |documentUrl|: { url }, or { refusal } with
// the message of the SecurityError it throws. No URL, or an empty one, is
// the document's own (its base URL: the host's documents have no <base>).
function historyStateUrl (method, documentUrl, url) {
  const document = parsed(documentUrl)
  const target = url === null || url === '' ? document : parsed(url, documentUrl)
  if (canChangeToUrl(target, document)) return { url: target.href }
  return {
    refusal: `Failed to execute '${method}' on 'History': A history state object with URL ` +
      `'${elided(target ? target.href : url)}' cannot be created in a document with origin ` +
      `'${originOf(document).text}' and URL '${elided(documentUrl)}'.`
  }
}

// The document's URL with the fragment |hash| (a leading '#' dropped), or
// null when the fragment, canonical, is the one it has: no navigation then,
// and an empty fragment is the same as none. Never refused: the document
// stays where it is.
function fragmentUrl (documentUrl, hash) {
  const at = documentUrl.indexOf('#')
  const fragment = hash.startsWith('#') ? hash.slice(1) : hash
  const url = parsed(`${at < 0 ? documentUrl : documentUrl.slice(0, at)}#${fragment}`)
  if (!url) return null
  const before = at < 0 ? '' : documentUrl.slice(at + 1)
  return url.href.slice(url.href.indexOf('#') + 1) === before ? null : url.href
}

module.exports = { historyStateUrl, fragmentUrl }
