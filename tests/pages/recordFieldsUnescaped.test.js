'use strict'
// With the stand-in log library's own escaping off, the records hold exactly
// what the worker passes: the worker alone keeps page text harmless, as it
// must with a client library that writes text as it gets it.
const { describe, it, before, after } = require('node:test')
const { Renderer } = require('../../platform/CefIntegration/host')
const { PAGE_TEXT_PATHS, assertEveryClassHarmless } = require('./pageTextRecords')

describe('page text in records without the log library\'s escaping', () => {
  let renderer

  before(() => {
    // Read by the stand-in when the renderer sets its log up.
    process.env.KELO_STANDIN_LOG_ESCAPING = 'off'
    renderer = new Renderer()
    delete process.env.KELO_STANDIN_LOG_ESCAPING
  })

  after(() => renderer.close())

  for (const [pathName, write] of Object.entries(PAGE_TEXT_PATHS)) {
    it(`${pathName}: one harmless line per record`, () => {
      assertEveryClassHarmless(renderer, write)
    })
  }
})
