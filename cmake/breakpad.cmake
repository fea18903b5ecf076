# Breakpad's crash handler for Windows, built from the sources that the pinned
# npm package "minidump" ships (installed by `npm ci`): the exception handler,
# which the workers use (it links its crash generation client, unused), and
# the minidump generator, with which the worker's executable writes dumps
# from outside as the session's crash server
# (src/worker/crash/server/CrashServer.h).
set(KELO_BREAKPAD_SOURCE_DIR ${PROJECT_SOURCE_DIR}/node_modules/minidump/deps/breakpad/src)
if(NOT EXISTS ${KELO_BREAKPAD_SOURCE_DIR}/client/windows/handler/exception_handler.cc)
  message(FATAL_ERROR "Breakpad sources missing in ${KELO_BREAKPAD_SOURCE_DIR}: run `npm ci`")
endif()

add_library(kelo_breakpad STATIC
  ${KELO_BREAKPAD_SOURCE_DIR}/client/windows/handler/exception_handler.cc
  ${KELO_BREAKPAD_SOURCE_DIR}/client/windows/crash_generation/crash_generation_client.cc
  ${KELO_BREAKPAD_SOURCE_DIR}/client/windows/crash_generation/minidump_generator.cc
  ${KELO_BREAKPAD_SOURCE_DIR}/common/windows/guid_string.cc)
target_include_directories(kelo_breakpad SYSTEM PUBLIC ${KELO_BREAKPAD_SOURCE_DIR})
kelo_without_warnings(kelo_breakpad)
if(NOT MSVC)
  # mingw portability: Microsoft's printf semantics for Breakpad's own "%s"
  # with wide strings (see the header).
  target_compile_options(kelo_breakpad PRIVATE
    -include ${CMAKE_CURRENT_LIST_DIR}/breakpad/mingw_compat.h)
endif()
# dbghelp.dll (MiniDumpWriteDump) and rpcrt4.dll (UuidCreate) are loaded by
# the handler and the generator at run time: nothing to link.
