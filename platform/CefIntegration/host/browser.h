#ifndef PLATFORM_CEFINTEGRATION_HOST_BROWSER_H_
#define PLATFORM_CEFINTEGRATION_HOST_BROWSER_H_

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

namespace renderer_host {

// A browser as a renderer process sees it: an identifier and its main frame,
// the first frame opened in it while it has none (a browser whose main page
// went gets its next page as its main frame, as a navigation of the main
// frame does). The browser and its main frame refer to each other; Close()
// ends that when the renderer goes.
class Browser : public CefBrowser {
 public:
  explicit Browser(int identifier) : identifier_(identifier) {}

  int GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_; }

  bool HasMainFrame() const { return main_frame_ != nullptr; }
  void SetMainFrame(CefRefPtr<CefFrame> frame) { main_frame_ = frame; }
  void Close() { main_frame_ = nullptr; }

 private:
  int identifier_;
  CefRefPtr<CefFrame> main_frame_;

  IMPLEMENT_REFCOUNTING(Browser);
};

// A frame with one page in it. Its URL is the document's: where the page
// was opened, then wherever a same-document navigation (pushState, a
// fragment change) took it. Detach() ends it: it becomes invalid, lets its
// context go and, as CEF's frame without its document, has no URL.
class Frame : public CefFrame {
 public:
  Frame(CefRefPtr<Browser> browser, int64 identifier, bool main, CefString url)
      : browser_(browser), identifier_(identifier), main_(main), url_(url) {}

  bool IsValid() override { return valid_; }
  bool IsMain() override { return main_; }
  int64 GetIdentifier() override { return identifier_; }
  CefString GetURL() override { return valid_ ? url_ : CefString(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
  CefRefPtr<CefV8Context> GetV8Context() override { return context_; }

  void SetContext(CefRefPtr<CefV8Context> context) { context_ = context; }
  void SetURL(const CefString& url) { url_ = url; }
  void Detach() {
    valid_ = false;
    context_ = nullptr;
  }

 private:
  CefRefPtr<Browser> browser_;
  int64 identifier_;
  bool main_;
  CefString url_;
  bool valid_ = true;
  CefRefPtr<CefV8Context> context_;

  IMPLEMENT_REFCOUNTING(Frame);
};

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_BROWSER_H_
