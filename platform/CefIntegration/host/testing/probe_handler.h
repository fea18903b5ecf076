#ifndef PLATFORM_CEFINTEGRATION_HOST_TESTING_PROBE_HANDLER_H_
#define PLATFORM_CEFINTEGRATION_HOST_TESTING_PROBE_HANDLER_H_

#include "include/cef_v8.h"

namespace renderer_host {

// Test-only handler of keloProbe(op, ...), which answers through CEF's V8
// API alone:
//   'describe', v         {type tests, value getters, array length, keys,
//                          GetValue(3) of v}
//   'same', a, b          a IsSame b
//   'receiver'            the call's receiver
//   'call', f, recv, ...  f.ExecuteFunctionWithContext(current context,
//                          recv or none when null, args): {result, threw,
//                          message}
//   'eval', source        CefV8Context::Eval of source in the current
//                          context: {result, threw, message}
//   'throw', text         sets the exception text
//   'keep', v / 'kept'    holds v beyond the call / answers it
//   'remember'            holds the current context
//   'enterRemembered'     enters it and reports what the static context
//                          functions see inside and after Exit
//   'context'             what the current context reports
//   'whileScriptForbidden', f
//                         what the current context answers, and whether f
//                         runs, in a script-forbidden scope (as during
//                         OnContextReleased)
//   'makeFunction'        a function made by CreateFunction and served
//                          here: it answers 'made:' + its argument count
class ProbeHandler : public CefV8Handler {
 public:
  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

 private:
  CefRefPtr<CefV8Value> kept_;
  CefRefPtr<CefV8Context> remembered_;

  IMPLEMENT_REFCOUNTING(ProbeHandler);
};

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_TESTING_PROBE_HANDLER_H_
