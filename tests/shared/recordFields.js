'use strict'
// What a reader of the worker's log relies on in every record field that
// came from a page or a process message (README, "The log").

// Characters that no record holds raw: C0 controls but TAB, DEL, C1
// controls, the Unicode line breaks, and the format characters that change
// how a line is shown.
const RAW_FORBIDDEN = /[\x00-\x08\x0a-\x1f\x7f-\x9f\u061c\u200b-\u200f\u2028-\u202e\u2060-\u2064\u2066-\u2069\ufeff]/u

// The reading rule: "\x" and two hex digits, or "\u" and four, stand for
// that character; any other backslash is itself.
function readBack (field) {
  return field.replace(/\\(?:x([0-9a-fA-F]{2})|u([0-9a-fA-F]{4}))/g,
    (_, short, long) => String.fromCharCode(parseInt(short || long, 16)))
}

module.exports = { RAW_FORBIDDEN, readBack }
