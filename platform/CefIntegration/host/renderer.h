#ifndef PLATFORM_CEFINTEGRATION_HOST_RENDERER_H_
#define PLATFORM_CEFINTEGRATION_HOST_RENDERER_H_

#include <v8.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CefIntegration.h"
#include "browser.h"
#include "page_globals_handler.h"
#include "src/v8/context.h"
#include "src/v8/isolate_binding.h"
#include "src/v8/value.h"

namespace renderer_host {

// One page: a frame of a browser with its own V8 context.
struct Page {
  int id;
  std::string url;
  CefRefPtr<Browser> browser;
  CefRefPtr<Frame> frame;
  CefRefPtr<cefv8::CefV8ContextImpl> context;
  // The page globals' report of an uncaught exception (page_globals.js).
  CefRefPtr<cefv8::CefV8ValueImpl> report_exception;
  bool released = false;
};

// One renderer process of the worker, a simulated process of its own: the
// part of Chromium and of the client's CefIntegration library that starts
// the worker's renderer side and then makes browsers, frames and contexts,
// delivers process messages, runs timers and releases contexts. Callers
// enter it under its process (standin::ProcessScope) and a HandleScope.
class Renderer {
 public:
  struct Options {
    std::string log_folder;
    bool script_resource = true;
    // The page globals' extension script (see page_globals.js).
    std::string page_globals;
  };

  // |host| serves what the page globals ask of Node:
  // host(pageId, operation, ...arguments).
  Renderer(int process,
           const Options& options,
           v8::Local<v8::Context> node_context,
           v8::Local<v8::Function> host);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  int process() const { return process_; }
  cefIntegration::RenderDelegate* delegate() const;
  v8::Local<v8::Context> node_context(v8::Isolate* isolate) const {
    return node_context_.Get<v8::Context>(isolate);
  }

  // A new frame of |browser_id| (made on first use) with a new context, told
  // to the delegate as CEF tells it (entered, in a microtask scope). Null
  // when the context cannot be made.
  Page* OpenPage(int page_id, int browser_id, const std::string& url);
  // How a page goes: |with_frame| false passes no frame to
  // OnContextReleased; |with_browser| false means its browser went first.
  struct Release {
    bool with_frame = true;
    bool with_browser = true;
  };
  // OnContextReleased(browser, frame or null, context) under a
  // script-forbidden scope, as CEF calls it: only while the page still has
  // its browser; without one the context goes with no callback. Then the
  // context is released and the frame detached, and the renderer keeps no
  // reference to the page's context. A released page stays released. When
  // the page is its browser's main frame, the browser's other pages (its
  // subframes) go first, each the same way, as Chromium detaches a frame's
  // children before the frame. Answers the ids of the pages that went, in
  // that order (none when the page was released already).
  std::vector<int> ReleasePage(Page& page, const Release& how);
  Page* PageOf(CefRefPtr<CefV8Context> context) const;

  // Zero-delay timers: every timer queued before RunTimers runs, in order,
  // unless its page was released or it was cleared. Delays are not kept:
  // any timer runs at the next RunTimers. An exception a timer throws is
  // reported to its page as Chromium does (ReportUncaughtException).
  int AddTimer(Page& page,
               CefRefPtr<CefV8Value> function,
               CefV8ValueList arguments);
  void ClearTimer(int id);
  int RunTimers();

  // Delivers |message| to the delegate as a task of its own, as Chromium
  // delivers a message from the browser process: sent while page script
  // runs, it waits until the running task has ended (RunQueuedMessages).
  // CEF delivers it through a frame of the browser: to a browser with no
  // page (none opened, or its main page gone) it is not delivered.
  // Answers the delegate's result (false when not delivered), or nothing
  // when the message waits.
  std::optional<bool> SendProcessMessage(int browser_id,
                                         CefRefPtr<CefProcessMessage> message);
  // Delivers the messages that wait, in order, each as a task of its own.
  // Call it when a task that may have run page script ends.
  void RunQueuedMessages();

  // Blink's report of an exception that CEF caught verbosely in the page
  // |record|: the page's error handlers run at once, then its console shows
  // the message unless they handled it. Nothing for a released page.
  void ReportUncaughtException(const cefv8::PageRecord& record,
                               v8::Local<v8::Context> context,
                               const v8::TryCatch& try_catch);

  // Makes |function| (Node's) the page's global |name|: the page calls it
  // with plain copies of its arguments and gets a plain copy of its result;
  // its exception reaches the page as an Error with its text.
  void Expose(Page& page,
              v8::Local<v8::String> name,
              v8::Local<v8::Function> function);

  // Calls host(page.id, operation, ...arguments) in Node; the arguments and
  // the result pass as plain copies. False with |error| set when it threw.
  bool CallHost(const Page& page,
                const std::string& operation,
                std::vector<v8::Local<v8::Value>> arguments,
                v8::Local<v8::Value>* result,
                std::string* error);

  // Releases every page, closes the log and lets the worker's handler go.
  void Close();

  // For tests of the host: |probe| is told of every context made from now
  // on, right after the delegate and in the same scope.
  using ContextCreatedProbe =
      std::function<void(CefRefPtr<cefv8::CefV8ContextImpl>)>;
  void SetContextCreatedProbe(ContextCreatedProbe probe) {
    context_created_probe_ = std::move(probe);
  }

 private:
  struct Timer {
    int id;
    CefRefPtr<cefv8::CefV8ContextImpl> context;
    CefRefPtr<CefV8Value> function;
    CefV8ValueList arguments;
  };

  struct QueuedMessage {
    int browser_id;
    CefRefPtr<CefProcessMessage> message;
  };

  bool DeliverMessage(int browser_id, CefRefPtr<CefProcessMessage> message);

  struct Exposed {
    Renderer* renderer;
    cefv8::PersistentHandle function;
  };

  CefRefPtr<Browser> BrowserOf(int browser_id);
  void TellContextCreated(const Page& page);
  std::vector<int> ReleaseSubframes(const Page& main, const Release& how);
  static void CallExposed(const v8::FunctionCallbackInfo<v8::Value>& info);

  int process_;
  CefRefPtr<PageGlobalsHandler> page_globals_;
  cefv8::PersistentHandle node_context_;
  cefv8::PersistentHandle host_;
  std::unique_ptr<cefIntegration::CefClient> client_;
  std::map<int, CefRefPtr<Browser>> browsers_;
  std::vector<std::unique_ptr<Page>> pages_;
  std::map<const cefv8::PageRecord*, Page*> pages_by_record_;
  std::deque<Timer> timers_;
  std::deque<QueuedMessage> queued_messages_;
  std::vector<std::unique_ptr<Exposed>> exposed_;
  int next_timer_id_ = 1;
  int64 next_frame_id_ = 1;
  bool closed_ = false;
  ContextCreatedProbe context_created_probe_;
};

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_RENDERER_H_
