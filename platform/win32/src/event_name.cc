#include "event_name.h"

#include <openssl/sha.h>

#include <string_view>

namespace standin {

namespace {

constexpr char kPrefix[] = "/kelo-event.";

// The namespace links of BaseNamedObjects, and the prefixes this process can
// name through them.
constexpr std::wstring_view kLinkNames[] = {L"Local", L"Global", L"Session"};
constexpr std::wstring_view kLocalPrefix = L"Local\\";
constexpr std::wstring_view kGlobalPrefix = L"Global\\";

// The UTF-16 code units of |name|, little-endian: a wide character beyond
// U+FFFF (wchar_t has 32 bits here) as its surrogate pair, every other value
// as it is.
std::string Utf16Bytes(std::wstring_view name) {
  std::string bytes;
  const auto append_unit = [&bytes](uint32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  for (wchar_t c : name) {
    const uint32_t value = static_cast<uint32_t>(c);
    if (value > 0xFFFF) {
      append_unit(0xD800 + ((value - 0x10000) >> 10));
      append_unit(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      append_unit(value);
    }
  }
  return bytes;
}

std::string HashedName(char space, std::wstring_view name) {
  const std::string bytes = space + Utf16Bytes(name);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
         digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string result = kPrefix;
  for (unsigned char byte : digest) {
    result += kHex[byte >> 4];
    result += kHex[byte & 0xF];
  }
  return result;
}

SemaphoreName Refused(DWORD error) {
  return {std::string(), error};
}

}  // namespace

SemaphoreName SemaphoreNameOf(LPCWSTR event_name) {
  std::wstring_view name(event_name);
  // The empty name is the object directory itself.
  if (name.empty())
    return Refused(ERROR_INVALID_HANDLE);
  if (Utf16Bytes(name).size() / 2 > MAX_PATH)
    return Refused(ERROR_FILENAME_EXCED_RANGE);
  if (name.front() == L'\\')
    return Refused(ERROR_BAD_PATHNAME);
  char space = 'L';
  if (name.substr(0, kLocalPrefix.size()) == kLocalPrefix) {
    name.remove_prefix(kLocalPrefix.size());
  } else if (name.substr(0, kGlobalPrefix.size()) == kGlobalPrefix) {
    name.remove_prefix(kGlobalPrefix.size());
    space = 'G';
  }
  if (name.empty())
    return Refused(ERROR_INVALID_NAME);
  if (name.find(L'\\') != std::wstring_view::npos)
    return Refused(ERROR_PATH_NOT_FOUND);
  for (std::wstring_view link : kLinkNames) {
    if (name == link)
      return Refused(ERROR_INVALID_HANDLE);
  }
  return {HashedName(space, name)};
}

}  // namespace standin
