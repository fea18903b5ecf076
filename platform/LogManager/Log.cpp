/*
 * Gathers the pieces streamed into a log record as UTF-8 text and passes the whole record to
 * LogManager when the Log object is destroyed.
 */
#include "LogManager.h"

#include "standin/utf.h"

namespace clientCommon {

LogStream& LogStream::operator<<(const std::string& text) {
  text_ += text;
  return *this;
}

LogStream& LogStream::operator<<(const std::wstring& text) {
  text_ += standin::utf::WideToUtf8(text);
  return *this;
}

LogStream& LogStream::operator<<(const char* text) {
  // Appending a null pointer to a std::string is undefined, so null is written as a word.
  text_ += text ? text : "(null)";
  return *this;
}

LogStream& LogStream::operator<<(int value) {
  text_ += std::to_string(value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned int value) {
  text_ += std::to_string(value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned long value) {
  text_ += std::to_string(value);
  return *this;
}

Log::Log(const char* file, int line, LogLevel level)
    : file_(file), line_(line), level_(level) {}

Log::~Log() {
  // LogManager drops the record if no log is open at this moment.
  LogManager::GetInstance().Write(file_, line_, level_, stream_.str());
}

}  // namespace clientCommon
