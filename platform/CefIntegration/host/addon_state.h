#ifndef PLATFORM_CEFINTEGRATION_HOST_ADDON_STATE_H_
#define PLATFORM_CEFINTEGRATION_HOST_ADDON_STATE_H_

#include <v8.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "renderer.h"
#include "standin/process.h"

namespace renderer_host {

// The addon's renderers and pages by the ids that index.js holds. On the
// heap: dropped, with every V8 handle, when Node's environment is cleaned up.
struct AddonState {
  struct PageEntry {
    Page* page;
    Renderer* renderer;
  };

  std::map<int, std::unique_ptr<Renderer>> renderers;
  // A renderer may be closed from page script it runs (a timer, a page's
  // call into Node): closed ones stay allocated until the environment goes.
  std::vector<std::unique_ptr<Renderer>> closed_renderers;
  std::map<int, PageEntry> pages;
  int next_process = 1;
  int next_page = 1;
};

AddonState& State();

// What Node's environment clean-up runs at exit: every renderer closed, the
// isolate unbound. Once done, the host serves nothing and a second call does
// nothing.
void CleanUpEnvironment();

// Each entry from Node into a renderer: its simulated process is current.
// Throws in JavaScript and answers null for an unknown (or closed) id.
Renderer* RendererArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                           int index);
// Also throws for a released page.
Page* LivePageArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                       int index,
                       Renderer** renderer);

void ThrowError(v8::Isolate* isolate, const std::string& text);

struct NamedFunction {
  const char* name;
  v8::FunctionCallback callback;
};

// Sets |target|.|name| to a function served by |callback| for each entry.
void ExportFunctions(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> target,
                     std::initializer_list<NamedFunction> functions);

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_ADDON_STATE_H_
