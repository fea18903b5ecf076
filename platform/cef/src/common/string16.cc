// The 16-bit unit functions behind base::string16 where wchar_t is UTF-32;
// where it is UTF-16, base::string16 is std::wstring and needs none.

#include "include/base/cef_string16.h"

#if defined(WCHAR_T_IS_UTF32)

#include <string.h>

#include <algorithm>

namespace cef {
namespace base {

int c16memcmp(const char16* s1, const char16* s2, size_t n) {
  const auto [in1, in2] = std::mismatch(s1, s1 + n, s2);
  if (in1 == s1 + n)
    return 0;
  return *in1 < *in2 ? -1 : 1;
}

size_t c16len(const char16* s) {
  const char16* end = s;
  while (*end)
    ++end;
  return static_cast<size_t>(end - s);
}

const char16* c16memchr(const char16* s, char16 c, size_t n) {
  const char16* found = std::find(s, s + n, c);
  return found == s + n ? nullptr : found;
}

char16* c16memmove(char16* s1, const char16* s2, size_t n) {
  // The ranges may overlap either way.
  memmove(s1, s2, n * sizeof(char16));
  return s1;
}

char16* c16memcpy(char16* s1, const char16* s2, size_t n) {
  std::copy(s2, s2 + n, s1);
  return s1;
}

char16* c16memset(char16* s, char16 c, size_t n) {
  std::fill(s, s + n, c);
  return s;
}

}  // namespace base
}  // namespace cef

#endif  // WCHAR_T_IS_UTF32
