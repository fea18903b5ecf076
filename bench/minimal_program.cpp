// The smallest program of the worker's kind: a GUI-subsystem wWinMain that
// returns at once, linked with the same static runtime. What wine64 spends
// starting it is the floor under the worker's start-up.

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE /*instance*/,
                      HINSTANCE /*previous*/,
                      LPWSTR /*commandLine*/,
                      int /*show*/) {
  return 0;
}
