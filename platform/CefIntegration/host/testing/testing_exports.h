#ifndef PLATFORM_CEFINTEGRATION_HOST_TESTING_TESTING_EXPORTS_H_
#define PLATFORM_CEFINTEGRATION_HOST_TESTING_TESTING_EXPORTS_H_

#include <v8.h>

namespace renderer_host {

// Test-only exports (the addon's `testing` object), for tests and
// benchmarks of the CEF stand-in itself:
//   installProbe(renderer, atLoad)
//                              registers the extension "kelo-test/probe",
//                              whose global native function keloProbe(op,
//                              ...) answers what CEF's V8 API reports (see
//                              probe_handler.h), in that renderer's process;
//                              pages opened afterwards get it. The
//                              extension's script ends with |atLoad| (a
//                              string, optional), which runs while each
//                              page's context is made
//   installBench(renderer)     registers "kelo-test/bench": keloBenchCef(s)
//                              reads its string argument through
//                              CefV8Handler::Execute and answers true
//   exposeBareNative(page, n)  sets global n of the page to a bare V8
//                              function that does what keloBenchCef does
//   callEach(page, name, text, parse)
//                              calls each function of the page's global
//                              array |name| from native code with |text|,
//                              or a fresh JSON.parse copy of it
//   whileEntered(page, action, afterExit)
//                              enters a new CefV8Context of the page from
//                              native code, calls |action|, exits and calls
//                              |afterExit| (optional) while the context
//                              object lives; answers whether Enter()
//                              succeeded
//   probeContextCreated(renderer)
//                              pages made afterwards get the global
//                              keloContextCreated: what a handler's
//                              OnContextCreated sees (see
//                              ProbeContextCreated)
//   detachBrowser(page)        the page's context answers no browser from
//                              then on (GetBrowser() is null), as CEF's does
//                              for a frame whose browser it does not know
//   refuseEnter(page)          the page's context refuses Enter() from
//                              then on, as CEF's does while script is
//                              forbidden; calls into it are still made
//   watchConversionLimits(on)  while on, each CefV8ValueToV8Value records
//                              the limit it receives and spends one unit
//                              for good (see conversion_limit_watch.h)
//   conversionLimitsSeen()     the limits recorded since the last call
//   liveV8Wrappers()           {values, contexts}: the CefV8Value and
//                              CefV8Context objects in existence (wrappers
//                              kept idle for the next native call aside)
//   watchHandler(renderer, n)  takes a reference to the handler serving the
//                              native function n; answers a watch id
//   releaseWatchedHandler(id)  drops it; true when that was the handler's
//                              last reference (it is deleted now)
//   watchedHandlerRefs(id)     {one, atLeastOne}: what the watched handler's
//                              HasOneRef and HasAtLeastOneRef answer
void InstallTestingExports(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> testing);

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_TESTING_TESTING_EXPORTS_H_
