#ifndef PLATFORM_CEFINTEGRATION_HOST_CONVERSION_LIMIT_WATCH_H_
#define PLATFORM_CEFINTEGRATION_HOST_CONVERSION_LIMIT_WATCH_H_

#include <vector>

namespace renderer_host {

// Lets tests see how a caller shares CefV8ValueToV8Value's |limit| among its
// conversions. The host's own copy gives back every unit it takes, so the
// value it is handed never shows that. While watched, each conversion
// records the limit it receives and then spends one unit for good, as a
// library whose limit bounds a whole delivery may.
void WatchConversionLimits(bool watched);
// The limits received since the last call, in order; clears them.
std::vector<int> TakeConversionLimitsSeen();
// Called by each conversion with its |limit|.
void NoteConversionLimit(int& limit);

}  // namespace renderer_host

#endif  // PLATFORM_CEFINTEGRATION_HOST_CONVERSION_LIMIT_WATCH_H_
