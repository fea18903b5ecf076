/*
 * Counts the open scopes, so that nested ones keep script forbidden until the last has closed.
 */
#include "script_forbidden.h"

namespace cefv8 {
namespace {

int g_forbidding_scopes = 0;

}  // namespace

ScriptForbiddenScope::ScriptForbiddenScope() {
  ++g_forbidding_scopes;
}

ScriptForbiddenScope::~ScriptForbiddenScope() {
  --g_forbidding_scopes;
}

bool IsScriptForbidden() {
  return g_forbidding_scopes > 0;
}

}  // namespace cefv8
