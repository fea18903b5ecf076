/*
 * Abstract, reference-counted browser interface that leads to its main frame, which leads back
 * through GetBrowser().
 */
#ifndef CEF_INCLUDE_CEF_BROWSER_H_
#define CEF_INCLUDE_CEF_BROWSER_H_

#include "include/cef_base.h"

class CefFrame;

class CefBrowser : public virtual CefBaseRefCounted {
 public:
  virtual int GetIdentifier() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
};

#endif  // CEF_INCLUDE_CEF_BROWSER_H_
