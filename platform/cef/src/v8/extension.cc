/*
 * Registers JavaScript extensions with V8 and routes their native functions to CEF handlers. V8
 * knows extensions for the whole program, whereas each process number has its own list of them and
 * its own handlers; a slot, the index in the registry, links the two. When script calls a native
 * function, the shared template leads to Call(), which finds the page from the calling context and
 * that page's handler by slot. An extension is therefore added once per name and code and reused
 * by later processes.
 */
#include "extension.h"

#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "context.h"
#include "handler_call.h"
#include "isolate_binding.h"
#include "page_context.h"
#include "standin/process.h"

namespace cefv8 {
namespace {

// A native function that an extension script declares.
struct NativeFunction {
  // Index of the declaring extension, used at call time to pick the handler of the calling page.
  size_t slot;
  std::string name;
  // Converted once here, so that calls need not convert the name again.
  CefString cef_name;
  PersistentHandle function_template;
};

// The names of the script's `native function NAME` declarations.
std::vector<std::string> DeclaredNatives(const std::string& code) {
  static const std::string kDeclaration = "native function";
  std::vector<std::string> names;
  for (size_t at = code.find(kDeclaration); at != std::string::npos;
       at = code.find(kDeclaration, at + 1)) {
    // In "native function Foo();" the match is at 0 and 15 characters long, so the name begins at
    // 16 and the loop below stops at 19, on the parenthesis.
    size_t begin = code.find_first_not_of(" \t\r\n", at + kDeclaration.size());
    size_t end = begin;
    while (end < code.size() &&
           (std::isalnum(static_cast<unsigned char>(code[end])) ||
            code[end] == '_' || code[end] == '$')) {
      ++end;
    }
    // Skips a declaration without a name. If only blanks follow, |begin| is npos and the loop
    // above has not run.
    if (begin != std::string::npos && end > begin)
      names.push_back(code.substr(begin, end - begin));
  }
  return names;
}

// The strings given to v8::Extension must outlive it; as a base built
// before it, this holds them.
struct ExtensionText {
  std::string v8_name;
  std::string code;
};

// One script as V8 sees it, together with the templates of its native functions. It holds no
// handler, since processes that share the script may each have their own.
class V8Extension : private ExtensionText, public v8::Extension {
 public:
  // The body of the list reads ExtensionText::code because the parameter |code| has been moved
  // from by then. V8 gets pointers into the base's strings, so those must not change later.
  V8Extension(std::string v8_name,
              std::string name,
              std::string code,
              size_t slot)
      : ExtensionText{std::move(v8_name), std::move(code)},
        v8::Extension(ExtensionText::v8_name.c_str(),
                      ExtensionText::code.c_str(),
                      0,
                      nullptr,
                      static_cast<int>(ExtensionText::code.size())),
        name_(std::move(name)),
        slot_(slot),
        natives_(DeclaredNatives(ExtensionText::code)) {}

  const std::string& registered_name() const { return name_; }
  size_t slot() const { return slot_; }
  bool Declares(const std::string& native) const {
    for (const std::string& name : natives_) {
      if (name == native)
        return true;
    }
    return false;
  }
  const std::string& code() const { return ExtensionText::code; }

  v8::Local<v8::FunctionTemplate> GetNativeFunctionTemplate(
      v8::Isolate* isolate,
      v8::Local<v8::String> name) override {
    // V8 asks by name for each native function the script declares; the first request creates the
    // entry and later ones find it again.
    NativeFunction& function = Named(*v8::String::Utf8Value(isolate, name));
    // Built once and kept. The External carries the entry's address, which Call() turns back into
    // a NativeFunction, so the entry must never move.
    if (function.function_template.IsEmpty()) {
      function.function_template.Reset(
          isolate, v8::FunctionTemplate::New(
                       isolate, &Call, v8::External::New(isolate, &function)));
    }
    return function.function_template.Get<v8::FunctionTemplate>(isolate);
  }

  // The template of the declared function |name|, empty until a context
  // with this extension has been made.
  v8::Local<v8::FunctionTemplate> TemplateOf(v8::Isolate* isolate,
                                             const std::string& name) const {
    for (const NativeFunction& function : functions_) {
      if (function.name == name && !function.function_template.IsEmpty())
        return function.function_template.Get<v8::FunctionTemplate>(isolate);
    }
    return v8::Local<v8::FunctionTemplate>();
  }

 private:
  NativeFunction& Named(const std::string& name) {
    for (NativeFunction& function : functions_) {
      if (function.name == name)
        return function;
    }
    functions_.emplace_back();
    NativeFunction& function = functions_.back();
    function.slot = slot_;
    function.name = name;
    function.cef_name = CefString(name);
    return function;
  }

  // The template is shared by every context: the page, and so the handler,
  // is found through the calling context.
  static void Call(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* function =
        static_cast<NativeFunction*>(info.Data().As<v8::External>()->Value());
    // A released page's script still reaches the handler, as in CEF, and so
    // does the script of an extension while its page's context is made.
    CefRefPtr<CefV8ContextImpl> context = CefV8ContextImpl::OfCall(info);
    // From() answers null for a context without a page record, so the page still being loaded is
    // tried next.
    if (!context)
      context = LoadingPageContext(info.GetIsolate()->GetCurrentContext());
    if (!context)
      return;
    // The slot is the same for every page, but the handler comes from the calling page's own
    // process. Without one, the script gets undefined.
    CefV8Handler* handler = context->extensions().HandlerFor(function->slot);
    if (handler)
      CallHandler(info, *handler, function->cef_name, context.get());
  }

  std::string name_;
  size_t slot_;
  std::vector<std::string> natives_;
  std::deque<NativeFunction> functions_;  // addresses stay put
};

// Links the two sides: extensions by slot for the whole program, and handlers and slots per
// process number. Entries are never removed from |extensions|, so a slot stays valid once given
// out.
struct Registry {
  std::vector<V8Extension*> extensions;  // owned by V8, by slot
  std::map<int, std::unique_ptr<ProcessExtensions>> processes;
};

// Declared early because TheRegistry() registers it, while its body needs TheRegistry().
void DropAllHandlers();

Registry& TheRegistry() {
  // Runs on first use only, so the unbind task is added once. The registry is never deleted, which
  // avoids trouble with the order of destruction at exit.
  static Registry* registry = [] {
    AddUnbindTask(&DropAllHandlers);
    return new Registry;
  }();
  return *registry;
}

void DropHandlers(ProcessExtensions& extensions) {
  ReleaseHandlersAfterCalls(std::move(extensions.handlers));
  // A moved-from vector has no specified content, so it is emptied explicitly. The slots are left
  // as they are.
  extensions.handlers.clear();
}

void DropAllHandlers() {
  for (auto& process : TheRegistry().processes)
    DropHandlers(*process.second);
}

// Creates an empty record for a process not seen before. The record sits behind a pointer and is
// never replaced, so references to it last.
ProcessExtensions& MutableExtensionsOf(int process) {
  std::unique_ptr<ProcessExtensions>& extensions =
      TheRegistry().processes[process];
  if (!extensions)
    extensions = std::make_unique<ProcessExtensions>();
  return *extensions;
}

bool V8NameTaken(const std::string& v8_name) {
  for (V8Extension* extension : TheRegistry().extensions) {
    if (v8_name == extension->name())
      return true;
  }
  return false;
}

V8Extension& ExtensionFor(const std::string& name, const std::string& code) {
  Registry& registry = TheRegistry();
  for (V8Extension* extension : registry.extensions) {
    // Both must match: the same name with other code is a different script and needs an extension
    // of its own.
    if (extension->registered_name() == name && extension->code() == code)
      return *extension;
  }
  std::string v8_name = name;
  // V8 tells extensions apart by name. If "app" is taken, the second script becomes "app#variant2"
  // and a third "app#variant3"; the name the caller registered is kept separately.
  for (int variant = 2; V8NameTaken(v8_name); ++variant)
    v8_name = name + "#variant" + std::to_string(variant);
  // The size before the push is the index the extension is about to get, which makes slot and
  // position agree.
  auto extension = std::make_unique<V8Extension>(v8_name, name, code,
                                                 registry.extensions.size());
  // The plain pointer is stored first, since the move below empties |extension| and leaves V8 as
  // the owner.
  registry.extensions.push_back(extension.get());
  v8::RegisterExtension(std::move(extension));
  return *registry.extensions.back();
}

}  // namespace

// Never null: an unknown process gets an empty record, which later registrations fill in place.
const ProcessExtensions* ExtensionsOf(int process) {
  return &MutableExtensionsOf(process);
}

// Names come in the order of registration. The pointers belong to the extensions, not to the
// returned vector; these are V8's names, including any variant suffix.
std::vector<const char*> V8ExtensionNames(int process) {
  std::vector<const char*> names;
  for (size_t slot : ExtensionsOf(process)->slots)
    names.push_back(TheRegistry().extensions[slot]->name());
  return names;
}

void ForgetProcessExtensions(int process) {
  DropHandlers(MutableExtensionsOf(process));
}

// If several extensions of the process declare |name|, the first registered one decides, even when
// its handler is null.
CefRefPtr<CefV8Handler> HandlerServing(int process, const std::string& name) {
  const ProcessExtensions* extensions = ExtensionsOf(process);
  for (size_t slot : extensions->slots) {
    if (TheRegistry().extensions[slot]->Declares(name))
      return extensions->HandlerFor(slot);
  }
  return nullptr;
}

v8::MaybeLocal<v8::Function> ExtensionFunction(int process,
                                               v8::Local<v8::Context> context,
                                               const std::string& name) {
  v8::Isolate* isolate = context->GetIsolate();
  const Registry& registry = TheRegistry();
  for (size_t slot : ExtensionsOf(process)->slots) {
    v8::Local<v8::FunctionTemplate> function_template =
        registry.extensions[slot]->TemplateOf(isolate, name);
    // Skips extensions that do not declare |name| or whose template V8 has not asked for yet. The
    // function is made for |context|, from the template that other contexts share.
    if (!function_template.IsEmpty())
      return function_template->GetFunction(context);
  }
  return v8::MaybeLocal<v8::Function>();
}

}  // namespace cefv8

bool CefRegisterExtension(const CefString& extension_name,
                          const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  // The script reaches V8 as UTF-8 bytes that V8 reads as Latin-1, as in
  // CEF: only ASCII survives unchanged.
  std::string name = extension_name.ToString();
  cefv8::ProcessExtensions& registered =
      cefv8::MutableExtensionsOf(standin::CurrentProcess());
  if (name.empty())
    return false;
  // Only this process is searched, and by the caller's name: a second registration fails even with
  // identical code, while another process may use the name freely.
  for (size_t slot : registered.slots) {
    if (cefv8::TheRegistry().extensions[slot]->registered_name() == name)
      return false;
  }
  cefv8::V8Extension& extension =
      cefv8::ExtensionFor(name, javascript_code.ToString());
  registered.slots.push_back(extension.slot());
  // Handlers are indexed by slot, not by order of registration. A process whose first extension
  // has slot 3 gets four entries, the first three of them null.
  if (registered.handlers.size() <= extension.slot())
    registered.handlers.resize(extension.slot() + 1);
  registered.handlers[extension.slot()] = handler;
  return true;
}
