#ifndef PLATFORM_CEF_SRC_V8_PROCESS_MICROTASKS_H_
#define PLATFORM_CEF_SRC_V8_PROCESS_MICROTASKS_H_

#include <v8.h>

#include <memory>

namespace cefv8 {

// Chromium's renderer has one microtask queue for all its windows (the
// isolate's) and performs it when the outermost script has ended, whichever
// page that script belonged to. Each simulated process has one queue, shared
// by the contexts of its pages; a context holds it, since V8 needs the queue
// for as long as the context lives (a released page's context may outlive
// its process).
std::shared_ptr<v8::MicrotaskQueue> ProcessMicrotasks(int process);

// The process ends: its queue goes once no context of it holds it.
void ForgetProcessMicrotasks(int process);

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_PROCESS_MICROTASKS_H_
