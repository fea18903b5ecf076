#ifndef PLATFORM_CEF_SRC_V8_PAGE_RECORD_H_
#define PLATFORM_CEF_SRC_V8_PAGE_RECORD_H_

#include <v8.h>

#include <memory>
#include <set>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "isolate_binding.h"
#include "thread_ref_count.h"

namespace cefv8 {

struct ProcessExtensions;

// What Chromium's renderer knows of a page's V8 context: the simulated
// process whose extensions it has, that process's microtask queue, and the
// frame and browser it belongs to (none while V8 still makes the context:
// its extensions' script runs then). The V8 context points to its record
// through two embedder data slots (a tag, then the record) below Node's own
// slots.
//
// A record lives exactly as long as its V8 context, which it holds while
// any CefV8Context of the page exists, as each CefV8Context does in CEF.
// Nothing in the backend or the renderer host holds a released page's
// context: once no CefV8Context and no value of the page refers to it, the
// garbage collector frees the context and with it the record, as Chromium
// frees a detached frame's context.
//
// MarkReleased() is CEF's release of a context: every CefV8Context made before
// it answers invalid from then on (CEF detaches the context's state), while
// those made later, for script of the page that still runs (a function of
// it kept by another page), are valid but find no frame and no browser.
class PageRecord final : public CefBaseRefCounted {
 public:
  // Ties a record to |context| for the context's life; it has no frame
  // and no browser until Place().
  static PageRecord* Attach(v8::Isolate* isolate,
                            v8::Local<v8::Context> context,
                            std::shared_ptr<v8::MicrotaskQueue> microtasks,
                            int process,
                            const ProcessExtensions* extensions);
  // The record of |context|, or null for a context the backend did not
  // make (Node's).
  static PageRecord* From(v8::Local<v8::Context> context);
  // Records in existence, for tests of what a released page leaves behind.
  static int LiveCount();

  int process() const { return process_; }
  const ProcessExtensions& extensions() const { return *extensions_; }
  const std::shared_ptr<v8::MicrotaskQueue>& microtasks() const {
    return microtasks_;
  }
  CefRefPtr<CefBrowser> browser() const { return browser_; }
  CefRefPtr<CefFrame> frame() const { return frame_; }
  // Which CefV8Context objects are valid: those made in this generation.
  int generation() const { return generation_; }
  // The V8 context, empty once the isolate is unbound.
  const PersistentHandle& context() const { return context_; }
  // A CefV8Context of the page begins or ends: the V8 context is held while
  // any exists.
  void AddHolder();
  void RemoveHolder();

  // The context is made: from now on it belongs to |frame| of |browser|.
  void Place(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
    browser_ = browser;
    frame_ = frame;
  }
  void MarkReleased();
  // From now on the page has no browser, as when CEF does not find the
  // frame's browser; the context stays valid.
  void DropBrowser() { browser_ = nullptr; }
  // From now on every CefV8Context of the page refuses Enter(), as CEF's
  // does while script is forbidden; for tests of who skips such a page.
  void RefuseEnter() { refuses_enter_ = true; }
  bool refuses_enter() const { return refuses_enter_; }

 private:
  PageRecord(std::shared_ptr<v8::MicrotaskQueue> microtasks,
             int process,
             const ProcessExtensions* extensions);
  ~PageRecord() override;
  static void Collected(const v8::WeakCallbackInfo<PageRecord>& info);
  static void DropCollected(const v8::WeakCallbackInfo<PageRecord>& info);
  friend std::set<PageRecord*>& AttachedRecords();
  static void DropAll();
  // Drops the reference that the V8 context holds, taken by Attach().
  void DropContextReference();

  PersistentHandle context_;  // weak while no CefV8Context holds it
  int holders_ = 0;
  std::shared_ptr<v8::MicrotaskQueue> microtasks_;
  int process_;
  const ProcessExtensions* extensions_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  int generation_ = 0;
  bool attached_ = false;
  bool refuses_enter_ = false;

  IMPLEMENT_THREAD_BOUND_REFCOUNTING(PageRecord);
};

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_PAGE_RECORD_H_
