#include "uncaught_exception.h"

namespace cefv8 {
namespace {

UncaughtExceptionReporter g_reporter = nullptr;

}  // namespace

void SetUncaughtExceptionReporter(UncaughtExceptionReporter reporter) {
  g_reporter = reporter;
}

void ReportUncaughtException(v8::Local<v8::Context> context,
                             const v8::TryCatch& try_catch) {
  if (!g_reporter || !try_catch.HasCaught())
    return;
  // The record lives while |context| does, which the caller holds.
  if (PageRecord* page = PageRecord::From(context))
    g_reporter(*page, context, try_catch);
}

}  // namespace cefv8
