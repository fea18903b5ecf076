// Windows stand-in: there is no JavaScript engine, so no value can be made
// in a context. Both conversions return false and leave |target| unset, as
// the real library does when it cannot convert.

#include "CefIntegration.h"

namespace cefIntegration {

bool CefJSConversion::CefV8ValueToV8Value(CefRefPtr<CefV8Value> /*source*/,
                                          CefRefPtr<CefV8Value>& /*target*/,
                                          int& /*limit*/) {
  return false;
}

bool CefJSConversion::CefValueToV8Value(CefRefPtr<CefValue> /*source*/,
                                        CefRefPtr<CefV8Value>& /*target*/) {
  return false;
}

}  // namespace cefIntegration
