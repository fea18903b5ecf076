# The product built against the real SDKs in place of sdk/ and platform/: a
# CEF binary distribution of branch 4430 and the client's SDK (the headers and
# import libraries of CefIntegration.dll and LogManager.dll). Defines the
# targets that sdk/ and platform/ define for the stand-in builds, under the
# same names, so that src/ builds unchanged: kelo_api_headers, kelo_cef,
# kelo_cef_integration and kelo_log_manager.
if(NOT WIN32)
  message(FATAL_ERROR "KELO_REAL_SDK builds the Windows worker: use a Windows compiler")
endif()

set(KELO_CEF_ROOT "" CACHE PATH
    "Root of a CEF binary distribution of branch 4430 (include/, libcef_dll/, Release/)")
set(KELO_CEF_LIBRARY "" CACHE FILEPATH
    "libcef.dll's import library (empty: Release/libcef.lib of KELO_CEF_ROOT)")
set(KELO_CLIENT_INCLUDE_DIR "" CACHE PATH
    "The client's headers folder (CefIntegration.h, LogManager.h)")
set(KELO_CLIENT_CEF_INTEGRATION_LIBRARY "" CACHE FILEPATH
    "CefIntegration.dll's import library")
set(KELO_CLIENT_LOG_MANAGER_LIBRARY "" CACHE FILEPATH
    "LogManager.dll's import library")
if(KELO_CEF_LIBRARY STREQUAL "")
  set(KELO_CEF_LIBRARY "${KELO_CEF_ROOT}/Release/libcef.lib")
endif()

# Each check stops the configuration with the setting to fix and what is
# wrong with it. Values are quoted throughout: an unset setting is an empty
# argument, which CMake drops unless quoted.
function(kelo_require_setting setting)
  if("${${setting}}" STREQUAL "")
    message(FATAL_ERROR "KELO_REAL_SDK: ${setting} is not set")
  endif()
endfunction()

# |setting| names an existing folder.
function(kelo_require_folder setting)
  kelo_require_setting(${setting})
  set(folder "${${setting}}")
  if(NOT EXISTS "${folder}")
    message(FATAL_ERROR "KELO_REAL_SDK: ${setting}: ${folder} does not exist")
  elseif(NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "KELO_REAL_SDK: ${setting}: ${folder} is a file, not a folder")
  endif()
endfunction()

# |path|, named by |setting| or found in the folder it names, is a file.
function(kelo_require_file setting path)
  kelo_require_setting(${setting})
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "KELO_REAL_SDK: ${setting}: ${path} missing")
  elseif(IS_DIRECTORY "${path}")
    message(FATAL_ERROR "KELO_REAL_SDK: ${setting}: ${path} is a folder, not a file")
  endif()
endfunction()

kelo_require_folder(KELO_CEF_ROOT)
foreach(file include/cef_v8.h include/cef_version.h cef_paths.gypi cef_paths2.gypi)
  kelo_require_file(KELO_CEF_ROOT "${KELO_CEF_ROOT}/${file}")
endforeach()
if(NOT MSVC)
  # CEF's atomics for g++ on x86: its Windows distribution ships the MSVC
  # variant only; the header is the same in every distribution of a version.
  set(atomics include/base/internal/cef_atomicops_x86_gcc.h)
  if(NOT EXISTS "${KELO_CEF_ROOT}/${atomics}")
    message(FATAL_ERROR "KELO_REAL_SDK: ${KELO_CEF_ROOT}/${atomics} missing: with g++, "
                        "copy it from CEF's Linux distribution of the same version")
  endif()
endif()
kelo_require_file(KELO_CEF_LIBRARY "${KELO_CEF_LIBRARY}")
kelo_require_folder(KELO_CLIENT_INCLUDE_DIR)
foreach(file CefIntegration.h LogManager.h)
  kelo_require_file(KELO_CLIENT_INCLUDE_DIR "${KELO_CLIENT_INCLUDE_DIR}/${file}")
endforeach()
foreach(setting KELO_CLIENT_CEF_INTEGRATION_LIBRARY KELO_CLIENT_LOG_MANAGER_LIBRARY)
  kelo_require_file(${setting} "${${setting}}")
endforeach()

# The worker uses the API generation of branch 4430 (process messages travel
# through frames); another branch's headers may compile and behave otherwise.
file(STRINGS "${KELO_CEF_ROOT}/include/cef_version.h" cef_chrome_build
     REGEX "^#define CHROME_VERSION_BUILD [0-9]+$")
if(NOT cef_chrome_build MATCHES " 4430$")
  message(FATAL_ERROR "KELO_REAL_SDK: KELO_CEF_ROOT: ${KELO_CEF_ROOT} is no distribution of "
                      "CEF branch 4430 (include/cef_version.h: \"${cef_chrome_build}\")")
endif()

# What was found, once the whole configuration has succeeded.
file(STRINGS "${KELO_CEF_ROOT}/include/cef_version.h" cef_version
     REGEX "^#define CEF_VERSION \"[^\"]+\"$")
string(REGEX REPLACE "^.*\"([^\"]+)\"$" "\\1" cef_version "${cef_version}")
if(cef_version STREQUAL "")
  set(cef_version "of branch 4430 (no CEF_VERSION in include/cef_version.h)")
endif()
function(kelo_report_real_sdk)
  message(STATUS "KELO_REAL_SDK: CEF ${cef_version} in ${KELO_CEF_ROOT}")
  message(STATUS "KELO_REAL_SDK: the client's headers in ${KELO_CLIENT_INCLUDE_DIR}")
  message(STATUS "KELO_REAL_SDK: the worker links ${KELO_CLIENT_CEF_INTEGRATION_LIBRARY}, "
                 "${KELO_CLIENT_LOG_MANAGER_LIBRARY}, CEF's wrapper and ${KELO_CEF_LIBRARY}")
endfunction()
cmake_language(DEFER CALL kelo_report_real_sdk)

# CEF's headers, as system headers: the worker's own strictness
# (-pedantic-errors, /permissive-) is not theirs to meet.
add_library(kelo_cef_headers INTERFACE)
target_include_directories(kelo_cef_headers SYSTEM INTERFACE "${KELO_CEF_ROOT}")
if(NOT MSVC)
  # include/internal/cef_string_wrappers.h calls strlen without including
  # <cstring>, which MSVC's <string> brings in and libstdc++'s does not.
  target_compile_options(kelo_cef_headers INTERFACE
    "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/cef/libstdcxx_compat.h")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cef/libcef_dll_wrapper.cmake)

# libcef: the wrapper first, then the DLL's import library that it calls.
add_library(kelo_cef INTERFACE)
target_link_libraries(kelo_cef INTERFACE libcef_dll_wrapper "${KELO_CEF_LIBRARY}")

# The client's headers include CEF's by their distribution paths.
add_library(kelo_api_headers INTERFACE)
target_include_directories(kelo_api_headers SYSTEM INTERFACE "${KELO_CLIENT_INCLUDE_DIR}")
target_link_libraries(kelo_api_headers INTERFACE kelo_cef_headers)

add_library(kelo_cef_integration UNKNOWN IMPORTED)
set_target_properties(kelo_cef_integration PROPERTIES
  IMPORTED_LOCATION "${KELO_CLIENT_CEF_INTEGRATION_LIBRARY}"
  INTERFACE_LINK_LIBRARIES "kelo_api_headers;kelo_cef")
add_library(kelo_log_manager UNKNOWN IMPORTED)
set_target_properties(kelo_log_manager PROPERTIES
  IMPORTED_LOCATION "${KELO_CLIENT_LOG_MANAGER_LIBRARY}"
  INTERFACE_LINK_LIBRARIES kelo_api_headers)
