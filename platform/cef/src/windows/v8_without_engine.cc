// libcef.dll for Windows, the stand-in: CEF's values, JSON and process
// messages (src/common) without a JavaScript engine.
// - CefRegisterExtension records the extension and can write it to a file
//   for tests (extension_registry.cc).
// - CefEnableHighDPISupport makes the process DPI aware (high_dpi.cc).
// - V8: no context ever exists here. GetCurrentContext and
//   GetEnteredContext return null, InContext returns false, and every
//   CefV8Value factory returns null, as CEF's do outside a context.

#include "include/cef_v8.h"

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return nullptr;
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  return nullptr;
}

bool CefV8Context::InContext() {
  return false;
}

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool /*value*/) {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 /*value*/) {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 /*value*/) {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double /*value*/) {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& /*value*/) {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject(
    CefRefPtr<CefV8Accessor> /*accessor*/,
    CefRefPtr<CefV8Interceptor> /*interceptor*/) {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int /*length*/) {
  return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(
    const CefString& /*name*/,
    CefRefPtr<CefV8Handler> /*handler*/) {
  return nullptr;
}
