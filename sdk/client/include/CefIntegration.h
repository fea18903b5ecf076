#ifndef SDK_CLIENT_INCLUDE_CEFINTEGRATION_H_
#define SDK_CLIENT_INCLUDE_CEFINTEGRATION_H_

// The client's CEF integration library, CefIntegration.dll, as the worker
// calls it.

#include <windows.h>

#include <string>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"

namespace cefIntegration {

// Render-process callbacks. Called on the renderer thread that runs V8.
class RenderDelegate : public virtual CefBaseRefCounted {
 public:
  virtual bool OnProcessMessageReceived(
      CefRefPtr<CefBrowser> /*browser*/,
      CefProcessId /*source_process*/,
      CefRefPtr<CefProcessMessage> /*message*/) {
    return false;
  }
  virtual void OnContextCreated(CefRefPtr<CefBrowser> /*browser*/,
                                CefRefPtr<CefFrame> /*frame*/,
                                CefRefPtr<CefV8Context> /*context*/) {}
  virtual void OnContextReleased(CefRefPtr<CefBrowser> /*browser*/,
                                 CefRefPtr<CefFrame> /*frame*/,
                                 CefRefPtr<CefV8Context> /*context*/) {}
  virtual void OnWebKitInitialized() {}
};

class CefClient {
 public:
  CefClient(const std::wstring& cachePath,
            const std::wstring& locale,
            bool multiThreadedMessageLoop);
  ~CefClient();
  CefClient(const CefClient&) = delete;
  CefClient& operator=(const CefClient&) = delete;

  // Holds a reference on |delegate| for as long as the client lives.
  void RegisterRenderDelegate(RenderDelegate* delegate);
  // Runs the sub-process to its end and returns its exit code.
  int InitializeSubProcess(HINSTANCE instance);

  RenderDelegate* GetRenderDelegate() const { return delegate_.get(); }

 private:
  CefRefPtr<RenderDelegate> delegate_;
};

class CefJSConversion {
 public:
  // Copies |source| into the entered context. |limit| bounds the nesting
  // depth of the copy and is shared by all conversions of one delivery.
  static bool CefV8ValueToV8Value(CefRefPtr<CefV8Value> source,
                                  CefRefPtr<CefV8Value>& target,
                                  int& limit);
  // Makes a V8 value of |source| in the entered context.
  static bool CefValueToV8Value(CefRefPtr<CefValue> source,
                                CefRefPtr<CefV8Value>& target);
};

}  // namespace cefIntegration

#endif  // SDK_CLIENT_INCLUDE_CEFINTEGRATION_H_
