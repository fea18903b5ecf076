#ifndef SRC_MEETINGMANAGER_WIN32_RECORDFIELD_H_
#define SRC_MEETINGMANAGER_WIN32_RECORDFIELD_H_

#include <string>

namespace KeloClientSubProcess {

// Text that came from a page or a process message, as a log record holds it:
// one harmless line whatever the client's log library does with it, and read
// back unambiguously. Every such field of a record goes through here; the
// escapes and how to read them back are written down in the README's log
// section. Narrow text is UTF-8, wide text UTF-16 (UTF-32 where wchar_t has
// 32 bits). Text that needs no escape comes back as it went in, moved, not
// copied.
template <typename Text>
Text RecordField(Text text);

extern template std::string RecordField(std::string text);
extern template std::wstring RecordField(std::wstring text);

}  // namespace KeloClientSubProcess

#endif  // SRC_MEETINGMANAGER_WIN32_RECORDFIELD_H_
