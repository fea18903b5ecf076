#include "worker/crash/DumpFile.h"

#include <cwchar>

namespace KeloClientSubProcess {

namespace {

// Puts text together in storage of fixed size, cutting what does not fit
// (always with a terminating null). Neither allocates nor uses the C
// runtime's formatting, which may take the locale's lock.
class FixedText {
 public:
  FixedText(wchar_t* storage, size_t capacity)
      : storage_(storage), capacity_(capacity) {
    storage_[0] = L'\0';
  }

  FixedText& Append(const wchar_t* text, size_t length) {
    const size_t room = capacity_ - 1 - length_;
    const size_t kept = length < room ? length : room;
    wmemcpy(storage_ + length_, text, kept);
    length_ += kept;
    storage_[length_] = L'\0';
    return *this;
  }

  FixedText& Append(const wchar_t* text) { return Append(text, wcslen(text)); }

  FixedText& Append(const std::wstring& text) {
    return Append(text.data(), text.size());
  }

  // |value| in decimal, with leading zeros up to |minDigits|.
  FixedText& AppendDecimal(unsigned long value, size_t minDigits = 1) {
    wchar_t digits[16];
    size_t count = 0;
    do {
      digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
      value /= 10;
    } while (value != 0 || count < minDigits);
    while (count > 0)
      Append(&digits[--count], 1);
    return *this;
  }

  size_t length() const { return length_; }

 private:
  wchar_t* const storage_;
  const size_t capacity_;
  size_t length_ = 0;
};

// Windows takes a path of MAX_PATH characters or more only in its
// extended-length form, which it uses as given: made from the full path, in
// which the doubled backslash before a dump's name is resolved.
std::wstring ExtendedLengthFolder(const std::wstring& folder) {
  std::wstring full(GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr),
                    L'\0');
  full.resize(GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()),
                               full.data(), nullptr));
  if (full.compare(0, 2, L"\\\\") == 0)  // \\server\share\...
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Reads a run of decimal digits at |text|, |minDigits| to |maxDigits| long
// (a 0 alone where leading zeros are not allowed); answers the text after
// it, or null, as for a null |text|.
const wchar_t* SkipDigits(const wchar_t* text,
                          size_t minDigits,
                          size_t maxDigits,
                          bool leadingZeros = true) {
  if (!text)
    return nullptr;
  size_t count = 0;
  while (count < maxDigits && text[count] >= L'0' && text[count] <= L'9')
    ++count;
  if (count < minDigits || (text[count] >= L'0' && text[count] <= L'9'))
    return nullptr;
  if (!leadingZeros && count > 1 && text[0] == L'0')
    return nullptr;
  return text + count;
}

// The text after |expected| at |text|, or null.
const wchar_t* SkipText(const wchar_t* text, const wchar_t* expected) {
  const size_t length = wcslen(expected);
  return text && wcsncmp(text, expected, length) == 0 ? text + length : nullptr;
}

}  // namespace

bool IsDumpFileName(const wchar_t* name) {
  const wchar_t* rest = SkipDigits(name, 1, 10, false);
  rest = SkipDigits(SkipText(rest, L"_"), 1, 10, false);
  rest = SkipDigits(SkipText(rest, L"_"), 8, 8);
  rest = SkipDigits(SkipText(rest, L"-"), 6, 6);
  rest = SkipDigits(SkipText(rest, L"."), 1, 3, false);
  rest = SkipText(rest, L".dmp");
  return rest && *rest == L'\0';
}

DumpFileName::DumpFileName(DWORD processId,
                           DWORD threadId,
                           const SYSTEMTIME& localTime) {
  FixedText(text, sizeof(text) / sizeof(text[0]))
      .AppendDecimal(processId)
      .Append(L"_")
      .AppendDecimal(threadId)
      .Append(L"_")
      .AppendDecimal(localTime.wYear, 4)
      .AppendDecimal(localTime.wMonth, 2)
      .AppendDecimal(localTime.wDay, 2)
      .Append(L"-")
      .AppendDecimal(localTime.wHour, 2)
      .AppendDecimal(localTime.wMinute, 2)
      .AppendDecimal(localTime.wSecond, 2)
      .Append(L".")
      .AppendDecimal(localTime.wMilliseconds)
      .Append(L".dmp");
}

std::wstring BreakpadFolder(const std::wstring& folder) {
  // A backslash, the id and ".dmp", and the terminating null.
  constexpr size_t kAfterFolder = 1 + 36 + 4 + 1;
  if (folder.size() + kAfterFolder <= MAX_PATH)
    return folder;
  // Only the extended-length form of a path this long is taken; the short
  // form comes back in it, and is given in the plain form, in which Windows
  // resolves the doubled backslash before a dump's name.
  const std::wstring extended = ExtendedLengthFolder(folder);
  std::wstring shortForm(GetShortPathNameW(extended.c_str(), nullptr, 0),
                         L'\0');
  shortForm.resize(GetShortPathNameW(extended.c_str(), shortForm.data(),
                                     static_cast<DWORD>(shortForm.size())));
  if (shortForm.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    shortForm = L"\\\\" + shortForm.substr(8);
  else if (shortForm.compare(0, 4, L"\\\\?\\") == 0)
    shortForm = shortForm.substr(4);
  return !shortForm.empty() && shortForm.size() + kAfterFolder <= MAX_PATH
             ? shortForm
             : folder;
}

DumpFolder::DumpFolder(const std::wstring& folder)
    : folder_(folder + L"\\"),
      extendedFolder_(ExtendedLengthFolder(folder_)),
      namedCapacity_((folder_.size() > extendedFolder_.size()
                          ? folder_.size()
                          : extendedFolder_.size()) +
                     sizeof(DumpFileName::text) / sizeof(wchar_t)),
      named_(new wchar_t[namedCapacity_]) {}

const wchar_t* DumpFolder::WrittenPath(const wchar_t* id) {
  // Breakpad formats the path into a buffer of MAX_PATH characters and
  // creates the file under what fits.
  FixedText(written_, MAX_PATH).Append(folder_).Append(id).Append(L".dmp");
  return written_;
}

std::wstring DumpFolder::ExtendedFolder() const {
  return extendedFolder_.substr(0, extendedFolder_.size() - 1);
}

bool DumpFolder::NameDump(const wchar_t* id, const DumpFileName& name) {
  return NameDumpWrittenAt(WrittenPath(id), name);
}

bool DumpFolder::NameDumpWrittenAt(const wchar_t* written,
                                   const DumpFileName& name) {
  FixedText named(named_.get(), namedCapacity_);
  if (named.Append(folder_).Append(name.text).length() >= MAX_PATH)
    FixedText(named_.get(), namedCapacity_)
        .Append(extendedFolder_)
        .Append(name.text);
  if (MoveFileExW(written, named_.get(), 0))
    return true;
  DeleteFileW(written);
  return false;
}

}  // namespace KeloClientSubProcess
