#ifndef PLATFORM_CEF_SRC_V8_THREAD_REF_COUNT_H_
#define PLATFORM_CEF_SRC_V8_THREAD_REF_COUNT_H_

#include "include/cef_base.h"

namespace cefv8 {

// V8 values and contexts belong to the one thread that runs the isolate, so
// their reference counts need no atomic operations; every native call makes
// and drops several of them.
class ThreadRefCount {
 public:
  ThreadRefCount() = default;
  ThreadRefCount(const ThreadRefCount&) = delete;
  ThreadRefCount& operator=(const ThreadRefCount&) = delete;

  void AddRef() const { ++count_; }
  bool Release() const { return --count_ == 0; }
  bool HasOneRef() const { return count_ == 1; }
  bool HasAtLeastOneRef() const { return count_ > 0; }

 private:
  mutable int count_ = 0;
};

}  // namespace cefv8

// IMPLEMENT_REFCOUNTING over a ThreadRefCount.
#define IMPLEMENT_THREAD_BOUND_REFCOUNTING(ClassName) \
 public:                                              \
  void AddRef() const override {                      \
    ref_count_.AddRef();                              \
  }                                                   \
  bool Release() const override {                     \
    if (ref_count_.Release()) {                       \
      delete static_cast<const ClassName*>(this);     \
      return true;                                    \
    }                                                 \
    return false;                                     \
  }                                                   \
  bool HasOneRef() const override {                   \
    return ref_count_.HasOneRef();                    \
  }                                                   \
  bool HasAtLeastOneRef() const override {            \
    return ref_count_.HasAtLeastOneRef();             \
  }                                                   \
                                                      \
 private:                                             \
  cefv8::ThreadRefCount ref_count_

#endif  // PLATFORM_CEF_SRC_V8_THREAD_REF_COUNT_H_
