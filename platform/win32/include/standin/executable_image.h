#ifndef PLATFORM_WIN32_STANDIN_EXECUTABLE_IMAGE_H_
#define PLATFORM_WIN32_STANDIN_EXECUTABLE_IMAGE_H_

// Host build only: what the executable of a simulated process carries.
// Every simulated process starts with all resources that res/*.rc binds.

namespace standin {

// Simulated process |process| runs an executable that lacks the resource
// of numeric |type| and |id| (in every language).
void OmitResource(int process, int type, int id);

}  // namespace standin

#endif  // PLATFORM_WIN32_STANDIN_EXECUTABLE_IMAGE_H_
