/*
 * Turns the ids that JavaScript passes into the renderers and pages they stand for, and puts
 * native functions on a JavaScript object. Both lookups go through the one state that State()
 * returns. A failed lookup leaves an exception pending in the isolate and answers null, so a
 * caller has to return at once on null.
 */
#include "addon_state.h"

namespace renderer_host {

AddonState& State() {
  // Held by pointer, so no destructor runs for it at static destruction, when the isolate behind
  // its V8 handles may be gone.
  static AddonState* state = new AddonState;
  return *state;
}

void ThrowError(v8::Isolate* isolate, const std::string& text) {
  isolate->ThrowException(v8::Exception::Error(
      v8::String::NewFromUtf8(isolate, text.c_str()).ToLocalChecked()));
}

void ExportFunctions(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> target,
                     std::initializer_list<NamedFunction> functions) {
  v8::Isolate* isolate = context->GetIsolate();
  for (const NamedFunction& function : functions) {
    target
        ->Set(context,
              v8::String::NewFromUtf8(isolate, function.name).ToLocalChecked(),
              v8::FunctionTemplate::New(isolate, function.callback)
                  ->GetFunction(context)
                  .ToLocalChecked())
        .Check();
  }
}

Renderer* RendererArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                           int index) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info[index]->IsInt32()) {
    auto it = State().renderers.find(info[index].As<v8::Int32>()->Value());
    if (it != State().renderers.end())
      return it->second.get();
  }
  ThrowError(isolate, "the renderer is closed");
  return nullptr;
}

Page* LivePageArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                       int index,
                       Renderer** renderer) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info[index]->IsInt32()) {
    const int id = info[index].As<v8::Int32>()->Value();
    auto it = State().pages.find(id);
    if (it != State().pages.end()) {
      // A released page keeps its entry but has no context any more, so it must not reach a caller
      // as live. The renderer is written only on success.
      if (it->second.page->released) {
        ThrowError(isolate, "the page was released");
        return nullptr;
      }
      *renderer = it->second.renderer;
      return it->second.page;
    }
  }
  ThrowError(isolate, "the page's renderer is closed");
  return nullptr;
}

}  // namespace renderer_host
