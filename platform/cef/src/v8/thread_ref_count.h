#ifndef PLATFORM_CEF_SRC_V8_THREAD_REF_COUNT_H_
#define PLATFORM_CEF_SRC_V8_THREAD_REF_COUNT_H_

// V8 values and contexts belong to the one thread that runs the isolate, so
// their reference counts need no atomic operations; every native call makes
// and drops several of them.
#define IMPLEMENT_THREAD_BOUND_REFCOUNTING(ClassName) \
 public:                                              \
  void AddRef() const override {                      \
    ++ref_count_;                                     \
  }                                                   \
  bool Release() const override {                     \
    if (--ref_count_ == 0) {                          \
      delete static_cast<const ClassName*>(this);     \
      return true;                                    \
    }                                                 \
    return false;                                     \
  }                                                   \
  bool HasOneRef() const override {                   \
    return ref_count_ == 1;                           \
  }                                                   \
  bool HasAtLeastOneRef() const override {            \
    return ref_count_ > 0;                            \
  }                                                   \
                                                      \
 private:                                             \
  mutable int ref_count_ = 0

#endif  // PLATFORM_CEF_SRC_V8_THREAD_REF_COUNT_H_
