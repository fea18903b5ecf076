#ifndef CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_
#define CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_

// The stand-in exports its C++ classes directly; on Windows the GNU linker
// exports every symbol of libcef.dll and importers resolve them by name.
#define CEF_EXPORT

#endif  // CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_
