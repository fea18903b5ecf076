/*
 * Runs one simulated renderer process: its client code, its pages and the calls between page
 * script and Node. OpenPage creates a context, registers the page and then tells the delegate;
 * ReleasePage undoes this and leaves the Page object in place, marked released. Timers and
 * messages wait in queues, and a message is held back while page script is running. Calls to Node
 * go through CallInNode, with values copied into the other context on the way in and out. Close()
 * releases the pages while the client still exists, then drops the rest.
 */
#include "renderer.h"

#include <utility>

#include "LogManager.h"
#include "ScriptResource.h"
#include "page_globals_handler.h"
#include "src/common/process_message_impl.h"
#include "src/v8/extension.h"
#include "src/v8/microtasks_scope.h"
#include "src/v8/page_context.h"
#include "src/v8/page_script_scope.h"
#include "src/v8/process_microtasks.h"
#include "src/v8/script_forbidden.h"
#include "src/v8/strings.h"
#include "src/v8/value.h"
#include "standin/executable_image.h"
#include "standin/process.h"
#include "value_copy.h"
#include "worker/HandlerRegistration.h"
#include "worker/LogSetup.h"

namespace renderer_host {
namespace {

// The page globals' report function, which the page's own script must not
// see: taken from the global object before any page script runs.
CefRefPtr<cefv8::CefV8ValueImpl> TakeExceptionReport(
    cefv8::CefV8ContextImpl& page) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = page.Handle(isolate);
  v8::Local<v8::String> name =
      v8::String::NewFromUtf8Literal(isolate, "keloReportException");
  v8::Local<v8::Value> report;
  // Without a report function the page still opens; ReportUncaughtException then finds null and
  // reports nothing.
  if (!context->Global()->Get(context, name).ToLocal(&report) ||
      !report->IsFunction()) {
    return nullptr;
  }
  context->Global()->Delete(context, name).FromMaybe(false);
  return cefv8::CefV8ValueImpl::Wrap(isolate, report, &page);
}

constexpr char kPageGlobalsExtension[] = "kelo-host/page-globals";

// What an exception thrown in Node says to a page: an Error's message, or
// the thrown value as text.
std::string ExceptionText(v8::Isolate* isolate,
                          v8::Local<v8::Context> context,
                          v8::Local<v8::Value> exception) {
  v8::Local<v8::Value> text = exception;
  // A native Error gives its message alone, so new Error('boom') reads 'boom' and not 'Error:
  // boom'; a thrown string 'boom' reads the same.
  if (exception->IsNativeError()) {
    text =
        exception.As<v8::Object>()
            ->Get(context, v8::String::NewFromUtf8Literal(isolate, "message"))
            .FromMaybe(exception);
  }
  v8::Local<v8::String> string;
  // Conversion to text can itself fail, for a symbol or an object whose toString throws, so there
  // is a fixed text to fall back on.
  if (!text->ToString(context).ToLocal(&string))
    return "exception";
  return *v8::String::Utf8Value(isolate, string);
}

// Calls |function| in Node's context |node|: its result, or empty with
// |error| saying why.
v8::MaybeLocal<v8::Value> CallInNode(v8::Isolate* isolate,
                                     v8::Local<v8::Context> node,
                                     v8::Local<v8::Function> function,
                                     std::vector<v8::Local<v8::Value>>& argv,
                                     std::string* error) {
  // Stops the exception here, so that the callers pass on only its text and no object of Node's
  // context reaches the page as an exception.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result;
  if (function
          ->Call(node, v8::Undefined(isolate), static_cast<int>(argv.size()),
                 argv.data())
          .ToLocal(&result)) {
    return result;
  }
  *error = try_catch.HasCaught()
               ? ExceptionText(isolate, node, try_catch.Exception())
               : "the renderer host is gone";
  return v8::MaybeLocal<v8::Value>();
}

}  // namespace

Renderer::Renderer(int process,
                   const Options& options,
                   v8::Local<v8::Context> node_context,
                   v8::Local<v8::Function> host)
    : process_(process), page_globals_(new PageGlobalsHandler(this)) {
  v8::Isolate* isolate = node_context->GetIsolate();
  node_context_.Reset(isolate, node_context);
  host_.Reset(isolate, host);
  // The start-up code below runs with this process as the current one, so the scope has to open
  // before it.
  standin::ProcessScope scope(process_);
  if (!options.script_resource)
    standin::OmitResource(process_, KELO_SCRIPT_RESOURCE_TYPE,
                          KELO_SCRIPT_RESOURCE_ID);
  // The worker's own start-up code, as wWinMain runs it.
  KeloClientSubProcess::SetUpLog(options.log_folder);
  // Before the worker's extension, so that its script finds the globals.
  CefRegisterExtension(kPageGlobalsExtension, options.page_globals,
                       page_globals_.get());
  client_ = std::make_unique<cefIntegration::CefClient>(L"", L"", true);
  KeloClientSubProcess::RegisterMeetingV8Handler(*client_);
  client_->InitializeSubProcess(nullptr);
}

Renderer::~Renderer() {
  Close();
}

// Null once Close() has dropped the client, so the callers test it before use.
cefIntegration::RenderDelegate* Renderer::delegate() const {
  return client_ ? client_->GetRenderDelegate() : nullptr;
}

CefRefPtr<Browser> Renderer::BrowserOf(int browser_id) {
  // A reference to the map's slot, so the assignment below stores the new browser. Later pages
  // with the same id share it until Close().
  CefRefPtr<Browser>& browser = browsers_[browser_id];
  if (!browser)
    browser = new Browser(browser_id);
  return browser;
}

Page* Renderer::OpenPage(int page_id, int browser_id, const std::string& url) {
  if (closed_)
    return nullptr;
  v8::Isolate* isolate = cefv8::BoundIsolate();
  CefRefPtr<Browser> browser = BrowserOf(browser_id);
  // Whether the frame is the main one is fixed here, by whether the browser has a main frame at
  // this moment.
  CefRefPtr<Frame> frame =
      new Frame(browser, next_frame_id_++, !browser->HasMainFrame(), url);
  CefRefPtr<cefv8::CefV8ContextImpl> context = cefv8::CreatePageContext(
      process_, browser.get(), frame.get(), node_context(isolate));
  if (!context)
    return nullptr;
  // Set only once the context exists: if creating it fails, the browser still has no main frame
  // and the next page opened can become it.
  if (!browser->HasMainFrame())
    browser->SetMainFrame(frame.get());
  frame->SetContext(context.get());
  auto page = std::make_unique<Page>();
  page->id = page_id;
  page->url = url;
  page->browser = browser;
  page->frame = frame;
  page->context = context;
  page->report_exception = TakeExceptionReport(*context);
  Page* opened = page.get();
  pages_.push_back(std::move(page));
  // Registered before the delegate is told, so that PageOf() already finds the page when a native
  // function is called from script that the delegate runs.
  pages_by_record_[context->record()] = opened;
  TellContextCreated(*opened);
  return opened;
}

// As CEF calls OnContextCreated: with the new context entered, in a
// microtask scope of its own (its microtasks run when it returns, unless an
// outer level is open).
void Renderer::TellContextCreated(const Page& page) {
  cefIntegration::RenderDelegate* render_delegate = delegate();
  if (!render_delegate && !context_created_probe_)
    return;
  v8::Isolate* isolate = cefv8::BoundIsolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope entered(page.context->Handle(isolate));
  // Declared last so that it ends first: the microtasks run while the page's context is still
  // entered and the handles are alive.
  cefv8::MicrotasksScope microtasks(page.context->record()->microtasks());
  if (render_delegate) {
    render_delegate->OnContextCreated(page.browser.get(), page.frame.get(),
                                      page.context.get());
  }
  if (context_created_probe_)
    context_created_probe_(page.context);
}

// Answers the ids of the pages this call released, subframes before their main page: main page 1
// with subframes 2 and 3 gives 2, 3, 1. A page already released gives an empty list.
std::vector<int> Renderer::ReleasePage(Page& page, const Release& how) {
  std::vector<int> gone;
  if (page.released)
    return gone;
  // Marked before the delegate is called, so that a release of the same page from within its
  // callback returns at once.
  page.released = true;
  const bool main = page.frame->IsMain();
  if (main)
    gone = ReleaseSubframes(page, how);
  // Comes before the check below, which asks the context for its browser: a context without one is
  // released without telling the delegate.
  if (!how.with_browser)
    page.context->DropBrowser();
  cefIntegration::RenderDelegate* render_delegate = delegate();
  if (render_delegate && page.context->GetBrowser()) {
    // The delegate may not run page script while it handles the release.
    cefv8::ScriptForbiddenScope forbidden;
    render_delegate->OnContextReleased(
        page.browser.get(),
        how.with_frame ? CefRefPtr<CefFrame>(page.frame.get()) : nullptr,
        page.context.get());
  }
  // The record is the map's key and is reached through the context, so the entry goes before the
  // context is let go. From here PageOf() and ReportUncaughtException no longer find the page.
  pages_by_record_.erase(page.context->record());
  page.context->Invalidate();
  page.context = nullptr;
  page.report_exception = nullptr;
  page.frame->Detach();
  // Leaves the browser free to take the next page opened in it as its main frame.
  if (main)
    page.browser->SetMainFrame(nullptr);
  gone.push_back(page.id);
  return gone;
}

// In the order they were opened, as Chromium detaches a frame's children.
std::vector<int> Renderer::ReleaseSubframes(const Page& main,
                                            const Release& how) {
  std::vector<int> gone;
  for (size_t i = 0; i < pages_.size(); ++i) {
    Page& page = *pages_[i];
    if (&page != &main && page.browser == main.browser) {
      // Released pages stay in the list, but each gives an empty result here, so no id is reported
      // twice.
      for (int id : ReleasePage(page, how))
        gone.push_back(id);
    }
  }
  return gone;
}

// Null for no context, for a released page's context and for one that is not of this renderer.
Page* Renderer::PageOf(CefRefPtr<CefV8Context> context) const {
  if (!context)
    return nullptr;
  auto it = pages_by_record_.find(
      static_cast<cefv8::CefV8ContextImpl*>(context.get())->record());
  return it == pages_by_record_.end() ? nullptr : it->second;
}

int Renderer::AddTimer(Page& page,
                       CefRefPtr<CefV8Value> function,
                       CefV8ValueList arguments) {
  const int id = next_timer_id_++;
  // Ids only grow and timers join at the back, so the queue stays in id order, which RunTimers()
  // relies on.
  timers_.push_back(Timer{id, page.context, function, std::move(arguments)});
  return id;
}

void Renderer::ClearTimer(int id) {
  // An id that is unknown or has already run is ignored; a timer that clears itself is no longer
  // in the queue.
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->id == id) {
      timers_.erase(it);
      return;
    }
  }
}

int Renderer::RunTimers() {
  // Fixed before the loop so that a timer set by a running timer waits for the next call. With
  // timers 1 and 2 queued the last id is 2; if 1 adds 3, the loop stops in front of 3.
  const int last_id = next_timer_id_ - 1;
  int ran = 0;
  while (!timers_.empty() && timers_.front().id <= last_id) {
    // Taken out of the queue before it runs, as its function may add or clear timers.
    Timer timer = std::move(timers_.front());
    timers_.pop_front();
    // The timer holds its context, so it can still ask whether the page was released meanwhile;
    // such a timer is dropped and not counted.
    if (!timer.context->IsValid())
      continue;
    ++ran;
    timer.function->ExecuteFunctionWithContext(timer.context.get(), nullptr,
                                               timer.arguments);
    // Messages sent while the timer's script ran were queued; they are delivered before the next
    // timer.
    RunQueuedMessages();
  }
  return ran;
}

std::optional<bool> Renderer::SendProcessMessage(
    int browser_id,
    CefRefPtr<CefProcessMessage> message) {
  // No value means queued, with the outcome not yet known; true or false is the delegate's answer
  // to a message delivered now.
  if (cefv8::IsPageScriptRunning()) {
    queued_messages_.push_back({browser_id, message});
    return std::nullopt;
  }
  const bool handled = DeliverMessage(browser_id, message);
  // Delivery can run page script that sends further messages, and those were queued.
  RunQueuedMessages();
  return handled;
}

void Renderer::RunQueuedMessages() {
  // Both conditions are tested again for each message, since a delivery can queue more or close
  // the renderer, which empties the queue. The delegate's answers are dropped here.
  while (!queued_messages_.empty() && !cefv8::IsPageScriptRunning()) {
    QueuedMessage queued = std::move(queued_messages_.front());
    queued_messages_.pop_front();
    DeliverMessage(queued.browser_id, queued.message);
  }
}

bool Renderer::DeliverMessage(int browser_id,
                              CefRefPtr<CefProcessMessage> message) {
  // Held for the whole call: a callback of the delivery may close the
  // renderer, which lets go of the delegate.
  CefRefPtr<cefIntegration::RenderDelegate> render_delegate = delegate();
  // Looked up without creating, unlike BrowserOf(): a message to an unknown browser, or to one
  // whose main page is gone, is unhandled. The iterator is not used after the delegate's call,
  // which may clear the map.
  auto browser = browsers_.find(browser_id);
  if (!render_delegate || browser == browsers_.end() ||
      !browser->second->HasMainFrame()) {
    return false;
  }
  // Read-only while the delegate has it, detached afterwards, as in CEF.
  auto* received = static_cast<CefProcessMessageImpl*>(message.get());
  received->MarkReceived();
  const bool handled = render_delegate->OnProcessMessageReceived(
      browser->second.get(), PID_BROWSER, message);
  received->Detach();
  return handled;
}

void Renderer::ReportUncaughtException(const cefv8::PageRecord& record,
                                       v8::Local<v8::Context> context,
                                       const v8::TryCatch& try_catch) {
  auto it = pages_by_record_.find(&record);
  if (it == pages_by_record_.end() || !it->second->report_exception)
    return;
  // The page's handlers may release it.
  CefRefPtr<cefv8::CefV8ValueImpl> report = it->second->report_exception;
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Message> message = try_catch.Message();
  // The order is text, script, line, column, exception. V8 counts columns from 0 and the report
  // from 1, so a start column of 4 is passed as 5; an unknown line is passed as 0.
  v8::Local<v8::Value> argv[] = {
      message->Get(), message->GetScriptResourceName(),
      v8::Integer::New(isolate, message->GetLineNumber(context).FromMaybe(0)),
      v8::Integer::New(isolate,
                       message->GetStartColumn(context).FromMaybe(0) + 1),
      try_catch.Exception()};
  cefv8::PageScriptScope script(*it->second->context,
                                cefv8::PageScriptScope::Kind::kFunctionCall);
  report->Get(isolate)
      .As<v8::Function>()
      ->Call(script.context(), script.context()->Global(), 5, argv)
      .IsEmpty();
}

void Renderer::Expose(Page& page,
                      v8::Local<v8::String> name,
                      v8::Local<v8::Function> function) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  v8::Local<v8::Context> context = page.context->Handle(isolate);
  // Each entry has its own allocation because the function made below keeps its address, which
  // must not move when more are exposed. The entries live until Close().
  exposed_.push_back(std::make_unique<Exposed>());
  Exposed& exposed = *exposed_.back();
  exposed.renderer = this;
  exposed.function.Reset(isolate, function);
  v8::Local<v8::Function> caller;
  if (v8::Function::New(context, &CallExposed,
                        v8::External::New(isolate, &exposed))
          .ToLocal(&caller)) {
    caller->SetName(name);
    context->Global()->Set(context, name, caller).FromMaybe(false);
  }
}

void Renderer::CallExposed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* exposed =
      static_cast<Exposed*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> page = isolate->GetCurrentContext();
  v8::Local<v8::Context> node = exposed->renderer->node_context(isolate);
  // One limit serves the arguments and the result together, as each copy is handed the same
  // variable.
  int limit = kCopyDepth;
  std::vector<v8::Local<v8::Value>> argv;
  for (int i = 0; i < info.Length(); ++i)
    argv.push_back(CopyValue(isolate, info[i], node, limit));
  v8::Local<v8::Value> result;
  std::string error;
  if (!CallInNode(isolate, node, exposed->function.Get<v8::Function>(isolate),
                  argv, &error)
           .ToLocal(&result)) {
    // The page gets a new Error made from the text alone.
    isolate->ThrowException(v8::Exception::Error(
        v8::String::NewFromUtf8(isolate, error.c_str()).ToLocalChecked()));
    return;
  }
  info.GetReturnValue().Set(CopyValue(isolate, result, page, limit));
}

bool Renderer::CallHost(const Page& page,
                        const std::string& operation,
                        std::vector<v8::Local<v8::Value>> arguments,
                        v8::Local<v8::Value>* result,
                        std::string* error) {
  v8::Isolate* isolate = cefv8::BoundIsolate();
  // The answer has to outlive this scope, so it alone is escaped to the caller's; the copies made
  // for Node end here.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> node = node_context(isolate);
  // Node's function receives the page's id and the operation first, then the copied arguments.
  std::vector<v8::Local<v8::Value>> argv{
      v8::Integer::New(isolate, page.id),
      v8::String::NewFromUtf8(isolate, operation.c_str()).ToLocalChecked()};
  int limit = kCopyDepth;
  for (v8::Local<v8::Value> argument : arguments)
    argv.push_back(CopyValue(isolate, argument, node, limit));
  v8::Local<v8::Value> answer;
  if (!CallInNode(isolate, node, host_.Get<v8::Function>(isolate), argv, error)
           .ToLocal(&answer)) {
    return false;
  }
  *result = scope.Escape(
      CopyValue(isolate, answer, page.context->Handle(isolate), limit));
  return true;
}

void Renderer::Close() {
  // The destructor calls this too, so a renderer closed earlier is left alone.
  if (closed_)
    return;
  standin::ProcessScope scope(process_);
  // Done while the client exists, since ReleasePage() tells the delegate only if there is one.
  for (const std::unique_ptr<Page>& page : pages_)
    ReleasePage(*page, Release());
  // Waiting timers hold contexts and functions of the pages, so they are dropped along with them.
  timers_.clear();
  queued_messages_.clear();
  exposed_.clear();
  clientCommon::LogManager::GetInstance().UnInit();
  client_.reset();
  // The handler is reference-counted and may outlive the renderer; without its pointer it leaves
  // later calls unhandled.
  page_globals_->Detach();
  cefv8::ForgetProcessExtensions(process_);
  cefv8::ForgetProcessMicrotasks(process_);
  // Clearing the map alone would not free a browser that still has a main frame, because the two
  // hold each other.
  for (auto& browser : browsers_)
    browser.second->Close();
  browsers_.clear();
  closed_ = true;
}

}  // namespace renderer_host
