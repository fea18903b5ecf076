/*
 * Keeps one process-wide list of the limits that conversions receive while watched; switching the
 * watch on or off empties it, as does taking it.
 */
#include "conversion_limit_watch.h"

#include <utility>

namespace renderer_host {
namespace {

bool g_watched = false;

std::vector<int>& Seen() {
  static auto* seen = new std::vector<int>;
  return *seen;
}

}  // namespace

void WatchConversionLimits(bool watched) {
  g_watched = watched;
  Seen().clear();
}

std::vector<int> TakeConversionLimitsSeen() {
  return std::exchange(Seen(), {});
}

void NoteConversionLimit(int& limit) {
  if (!g_watched)
    return;
  // Recorded before the unit is spent: 5 is noted as 5 and left at 4.
  Seen().push_back(limit);
  --limit;
}

}  // namespace renderer_host
