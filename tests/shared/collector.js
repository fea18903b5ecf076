'use strict'
// Full garbage collections, for tests of what gets freed.
//
// V8's optimizing compiler holds on to objects of the code it compiles until
// its background job ends, and a collection does not wait for that job: an
// object that nothing else refers to could outlive the collection that should
// free it, on a busy machine more often. With optimization off no such job
// starts, and a collection frees whatever nothing refers to.
const v8 = require('node:v8')
const vm = require('node:vm')

v8.setFlagsFromString('--expose-gc')
v8.setFlagsFromString('--no-opt')

module.exports = { gc: vm.runInNewContext('gc') }
