#!/usr/bin/env node
// Draws the KeloMeeting application icon and writes it as a Windows .ico:
// eleven 32-bit bitmaps (16 to 180 pixels) and one 256-pixel PNG image.
//
// The picture: the product's initial, a white K, on a leaf-shaped tile in
// deep green (two opposite corners round, two nearly square); the K's upper
// arm ends in an amber dot, a hand raised in the meeting. Every size is
// rendered from the same shapes with 4 x 4 samples per pixel, so the small
// sizes stay smooth; the strokes are wide enough to stay a K at 16 pixels.
// Only Node's standard library is used.
//
//   node res/icon/make_icon.js OUTPUT.ico

'use strict'

const fs = require('fs')
const zlib = require('zlib')

const BITMAP_SIZES = [16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 180]
const PNG_SIZE = 256
const SAMPLES = 4

const TOP_COLOUR = [0x16, 0x8a, 0x6c]
const BOTTOM_COLOUR = [0x0b, 0x5a, 0x47]
const WHITE = [0xff, 0xff, 0xff]
const AMBER = [0xff, 0xb3, 0x2e]

// Shapes in the unit square, y downwards.

// A tile with the given corner radii: top left, top right, bottom right,
// bottom left.
function insideTile (x, y, left, top, right, bottom, radii) {
  if (x < left || x > right || y < top || y > bottom) return false
  const corners = [
    [left, top, 1, 1],
    [right, top, -1, 1],
    [right, bottom, -1, -1],
    [left, bottom, 1, -1]
  ]
  return corners.every(([cornerX, cornerY, towardsX, towardsY], i) => {
    const cx = cornerX + towardsX * radii[i]
    const cy = cornerY + towardsY * radii[i]
    const outsideX = (x - cx) * towardsX < 0
    const outsideY = (y - cy) * towardsY < 0
    return !(outsideX && outsideY) || (x - cx) ** 2 + (y - cy) ** 2 <= radii[i] ** 2
  })
}

// Within |halfWidth| of the segment from (x1, y1) to (x2, y2): a stroke
// with round ends.
function insideStroke (x, y, x1, y1, x2, y2, halfWidth) {
  const dx = x2 - x1
  const dy = y2 - y1
  const t = Math.min(Math.max(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0), 1)
  return (x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2 <= halfWidth ** 2
}

const STROKE = 0.085 // half the width of the K's strokes

function insideLetter (x, y) {
  const stem = x >= 0.26 && x <= 0.26 + 2 * STROKE && y >= 0.2 && y <= 0.8
  const upperArm = insideStroke(x, y, 0.4, 0.56, 0.62, 0.34, STROKE)
  const lowerArm = insideStroke(x, y, 0.47, 0.5, 0.68, 0.73, STROKE)
  return stem || upperArm || lowerArm
}

function insideDot (x, y) {
  return (x - 0.7) ** 2 + (y - 0.26) ** 2 <= 0.105 ** 2
}

function insideBackground (x, y) {
  return insideTile(x, y, 0.03, 0.03, 0.97, 0.97, [0.4, 0.1, 0.4, 0.1])
}

function colourAt (x, y) {
  if (insideDot(x, y)) return AMBER
  if (insideLetter(x, y)) return WHITE
  return TOP_COLOUR.map((top, i) => top + (BOTTOM_COLOUR[i] - top) * y)
}

// Premultiplied coverage of one pixel, returned as straight RGBA.
function pixel (size, px, py) {
  let r = 0
  let g = 0
  let b = 0
  let a = 0
  for (let sy = 0; sy < SAMPLES; sy++) {
    for (let sx = 0; sx < SAMPLES; sx++) {
      const x = (px + (sx + 0.5) / SAMPLES) / size
      const y = (py + (sy + 0.5) / SAMPLES) / size
      if (!insideBackground(x, y)) continue
      const colour = colourAt(x, y)
      r += colour[0]
      g += colour[1]
      b += colour[2]
      a += 1
    }
  }
  if (a === 0) return [0, 0, 0, 0]
  return [r / a, g / a, b / a, (a * 255) / (SAMPLES * SAMPLES)]
    .map((v) => Math.round(v))
}

function render (size) {
  const rows = []
  for (let y = 0; y < size; y++) {
    const row = []
    for (let x = 0; x < size; x++) row.push(pixel(size, x, y))
    rows.push(row)
  }
  return rows
}

// A 32-bit icon bitmap: header with doubled height, BGRA rows bottom-up,
// then the 1-bit AND mask (set where the pixel is fully transparent).
function iconBitmap (size) {
  const rows = render(size)
  const maskStride = Math.ceil(size / 32) * 4
  const header = Buffer.alloc(40)
  header.writeUInt32LE(40, 0)
  header.writeInt32LE(size, 4)
  header.writeInt32LE(size * 2, 8)
  header.writeUInt16LE(1, 12)
  header.writeUInt16LE(32, 14)
  header.writeUInt32LE(size * size * 4 + maskStride * size, 20)
  const colours = Buffer.alloc(size * size * 4)
  const mask = Buffer.alloc(maskStride * size)
  for (let y = 0; y < size; y++) {
    const row = rows[size - 1 - y]
    for (let x = 0; x < size; x++) {
      const [r, g, b, a] = row[x]
      colours.set([b, g, r, a], (y * size + x) * 4)
      if (a === 0) mask[y * maskStride + (x >> 3)] |= 0x80 >> (x & 7)
    }
  }
  return Buffer.concat([header, colours, mask])
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32 (buffer) {
  let c = 0xffffffff
  for (const byte of buffer) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function pngChunk (type, data) {
  const length = Buffer.alloc(4)
  length.writeUInt32BE(data.length)
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data])
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(body))
  return Buffer.concat([length, body, crc])
}

function iconPng (size) {
  const rows = render(size)
  const raw = Buffer.alloc(size * (size * 4 + 1))
  rows.forEach((row, y) => {
    const start = y * (size * 4 + 1)
    raw[start] = 0 // no filter
    row.forEach((rgba, x) => raw.set(rgba, start + 1 + x * 4))
  })
  const header = Buffer.alloc(13)
  header.writeUInt32BE(size, 0)
  header.writeUInt32BE(size, 4)
  header.set([8, 6, 0, 0, 0], 8) // 8 bits per channel, RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    pngChunk('IEND', Buffer.alloc(0))
  ])
}

function iconFile (images) {
  const directory = Buffer.alloc(6 + images.length * 16)
  directory.writeUInt16LE(0, 0)
  directory.writeUInt16LE(1, 2) // icon
  directory.writeUInt16LE(images.length, 4)
  let offset = directory.length
  images.forEach(({ size, data }, i) => {
    const entry = 6 + i * 16
    directory[entry] = size >= 256 ? 0 : size
    directory[entry + 1] = size >= 256 ? 0 : size
    directory.writeUInt16LE(1, entry + 4) // planes
    directory.writeUInt16LE(32, entry + 6) // bits per pixel
    directory.writeUInt32LE(data.length, entry + 8)
    directory.writeUInt32LE(offset, entry + 12)
    offset += data.length
  })
  return Buffer.concat([directory, ...images.map(({ data }) => data)])
}

const output = process.argv[2]
if (!output) {
  console.error('usage: make_icon.js OUTPUT.ico')
  process.exit(2)
}
const images = BITMAP_SIZES.map((size) => ({ size, data: iconBitmap(size) }))
images.push({ size: PNG_SIZE, data: iconPng(PNG_SIZE) })
fs.writeFileSync(output, iconFile(images))
