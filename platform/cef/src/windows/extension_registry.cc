// Windows: no engine runs the extensions, so CefRegisterExtension keeps them
// (with a reference on the handler, as CEF keeps one for the life of the
// process) and, for tests that start the real executable, appends each one
// to the file that --kelo-standin-extension-out=PATH names: its name, a
// newline, and its code, as UTF-8. It returns false only when that file
// cannot be written.

#include <stdio.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "include/cef_v8.h"
#include "standin_switch.h"

namespace {

struct Extension {
  CefString name;
  CefString code;
  CefRefPtr<CefV8Handler> handler;
};

std::mutex g_extensions_mutex;

// Never destroyed, as CEF never lets go of a registered handler.
std::vector<Extension>& Extensions() {
  static auto* extensions = new std::vector<Extension>;
  return *extensions;
}

bool AppendToFile(const std::wstring& path, const std::string& text) {
  FILE* file = _wfopen(path.c_str(), L"ab");
  if (!file)
    return false;
  const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written;
}

}  // namespace

bool CefRegisterExtension(const CefString& extension_name,
                          const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  std::lock_guard<std::mutex> lock(g_extensions_mutex);
  Extensions().push_back({extension_name, javascript_code, handler});
  const std::optional<std::wstring> out =
      standin::FindSwitch(L"kelo-standin-extension-out");
  if (!out)
    return true;
  return AppendToFile(
      *out, extension_name.ToString() + "\n" + javascript_code.ToString());
}
