'use strict'
// The source files that the worker's log records name: a reader of a log
// looks for these files, so every test compares against the same text.

const HANDLER_SOURCE = 'src\\MeetingManager\\win32\\MeetingV8Handler'
const ZUVO_SOURCE = 'src\\MeetingManager\\win32\\ZuvoEventManager'

module.exports = { HANDLER_SOURCE, ZUVO_SOURCE }
