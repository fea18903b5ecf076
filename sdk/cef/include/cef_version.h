// The version of CEF that the worker is built against, as CEF's binary
// distribution declares it (generated there from the branch's VERSION files).
// This machine has no distribution: the values are those of branch 4430 with
// a made-up commit; a shipping build uses the distribution's own header.

#ifndef CEF_INCLUDE_CEF_VERSION_H_
#define CEF_INCLUDE_CEF_VERSION_H_

#define CEF_VERSION "90.6.7+g0a1b2c3+chromium-90.0.4430.212"
#define CEF_VERSION_MAJOR 90
#define CEF_VERSION_MINOR 6
#define CEF_VERSION_PATCH 7

#define CHROME_VERSION_MAJOR 90
#define CHROME_VERSION_MINOR 0
#define CHROME_VERSION_BUILD 4430
#define CHROME_VERSION_PATCH 212

#endif  // CEF_INCLUDE_CEF_VERSION_H_
