// Resources of the simulated processes' executables: the generated table,
// less what a process was started without.

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "resource_table.h"
#include "standin/executable_image.h"
#include "standin/process.h"

// The executable image of one simulated process; an HMODULE points at one.
struct kelo_module {
  std::set<std::pair<int, int>> omitted;  // (type, id)
};

namespace {

std::mutex g_images_mutex;

// Never destroyed: handles may be used until the very end of the process.
std::map<int, kelo_module>& Images() {
  static auto* images = new std::map<int, kelo_module>;
  return *images;
}

kelo_module* ImageOf(int process) {
  std::lock_guard<std::mutex> lock(g_images_mutex);
  return &Images()[process];
}

bool IsImage(const kelo_module* module) {
  std::lock_guard<std::mutex> lock(g_images_mutex);
  for (const auto& [process, image] : Images()) {
    if (&image == module)
      return true;
  }
  return false;
}

bool IsOmitted(const kelo_module& image, const kelo_resource& resource) {
  std::lock_guard<std::mutex> lock(g_images_mutex);
  return image.omitted.count({resource.type, resource.id}) != 0;
}

bool IsTableEntry(const kelo_resource* resource) {
  const kelo_resource* begin = standin::kResourceTable.entries;
  const kelo_resource* end = begin + standin::kResourceTable.size;
  for (const kelo_resource* entry = begin; entry != end; ++entry) {
    if (entry == resource)
      return true;
  }
  return false;
}

// A numeric type or name: MAKEINTRESOURCEW(n) or the text "#n". Named
// resources do not exist here.
std::optional<int> NumericResourceId(LPCWSTR name) {
  if (IS_INTRESOURCE(name))
    return static_cast<int>(reinterpret_cast<uintptr_t>(name));
  if (name[0] != L'#' || name[1] == L'\0')
    return std::nullopt;
  int value = 0;
  for (LPCWSTR digit = name + 1; *digit; ++digit) {
    if (*digit < L'0' || *digit > L'9')
      return std::nullopt;
    value = value * 10 + (*digit - L'0');
    if (value > 0xFFFF)
      return std::nullopt;
  }
  return value;
}

// Lower ranks win when no language is named: neutral, then English (United
// States), then the first listed.
int LanguageRank(int language) {
  constexpr int kNeutral = 0;
  constexpr int kEnglishUnitedStates = 1033;
  return language == kNeutral ? 0 : language == kEnglishUnitedStates ? 1 : 2;
}

}  // namespace

namespace standin {

void OmitResource(int process, int type, int id) {
  std::lock_guard<std::mutex> lock(g_images_mutex);
  Images()[process].omitted.insert({type, id});
}

}  // namespace standin

HMODULE GetModuleHandleW(LPCWSTR module_name) {
  if (module_name) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return ImageOf(standin::CurrentProcess());
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (module && !IsImage(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const kelo_module& image =
      module ? *module : *ImageOf(standin::CurrentProcess());
  const std::optional<int> type_id = NumericResourceId(type);
  const std::optional<int> name_id = NumericResourceId(name);
  const kelo_resource* found = nullptr;
  bool type_found = false;
  for (size_t i = 0; i < standin::kResourceTable.size; ++i) {
    const kelo_resource& entry = standin::kResourceTable.entries[i];
    if (entry.type != type_id || IsOmitted(image, entry))
      continue;
    type_found = true;
    if (entry.id == name_id && (!found || LanguageRank(entry.language) <
                                              LanguageRank(found->language)))
      found = &entry;
  }
  if (!found) {
    SetLastError(type_found ? ERROR_RESOURCE_NAME_NOT_FOUND
                            : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return const_cast<kelo_resource*>(found);
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
  if (!IsTableEntry(resource)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<unsigned char*>(resource->data);
}

LPVOID LockResource(HGLOBAL resource_data) {
  return resource_data;
}

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
  if (!IsTableEntry(resource)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(resource->size);
}
