#ifndef PLATFORM_WIN32_SRC_RESOURCE_TABLE_H_
#define PLATFORM_WIN32_SRC_RESOURCE_TABLE_H_

#include <stddef.h>

// One resource of the executable in one language; an HRSRC points at one.
struct kelo_resource {
  int type;
  int id;
  int language;
  const unsigned char* data;
  size_t size;
};

namespace standin {

struct ResourceTable {
  const kelo_resource* entries;
  size_t size;
};

// Every custom resource the executable carries, generated at build time
// from res/resources.cmake (see platform/win32/cmake).
extern const ResourceTable kResourceTable;

}  // namespace standin

#endif  // PLATFORM_WIN32_SRC_RESOURCE_TABLE_H_
