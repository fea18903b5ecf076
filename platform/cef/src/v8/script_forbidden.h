#ifndef PLATFORM_CEF_SRC_V8_SCRIPT_FORBIDDEN_H_
#define PLATFORM_CEF_SRC_V8_SCRIPT_FORBIDDEN_H_

namespace cefv8 {

// Blink's script-forbidden scope, which CEF 4430 sets around
// OnContextReleased (libcef/renderer/render_frame_observer.cc): while one
// is open no page script may run. The backend then refuses to enter
// contexts, to hand out globals, browsers and frames, to evaluate and to
// call functions, as CEF does.
class ScriptForbiddenScope {
 public:
  ScriptForbiddenScope();
  ~ScriptForbiddenScope();
  ScriptForbiddenScope(const ScriptForbiddenScope&) = delete;
  ScriptForbiddenScope& operator=(const ScriptForbiddenScope&) = delete;
};

bool IsScriptForbidden();

}  // namespace cefv8

#endif  // PLATFORM_CEF_SRC_V8_SCRIPT_FORBIDDEN_H_
