#ifndef CEF_INCLUDE_CEF_APP_H_
#define CEF_INCLUDE_CEF_APP_H_

#include "include/cef_base.h"

// Makes the process DPI aware (Windows only).
void CefEnableHighDPISupport();

#endif  // CEF_INCLUDE_CEF_APP_H_
