# The product built against the real SDKs in place of sdk/ and platform/: a
# CEF binary distribution of branch 4430 and the client's SDK (the headers and
# import libraries of CefIntegration.dll and LogManager.dll). Defines the
# targets that sdk/ and platform/ define for the stand-in builds, under the
# same names, so that src/ builds unchanged: kelo_api_headers, kelo_cef,
# kelo_cef_integration and kelo_log_manager.

# Every wrong setting is collected, then all are reported in one stop: a
# release engineer fixes them in one round. Each names the setting, what is
# wrong with it, and how to set it.

# The error's text is its arguments, joined.
function(kelo_setting_error)
  string(CONCAT text ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KELO_REAL_SDK_ERRORS "${text}")
endfunction()

# How |setting| is set: the presets read the environment variable of its
# name, a plain configure takes -D.
function(kelo_setting_hint setting out)
  get_property(what CACHE ${setting} PROPERTY HELPSTRING)
  get_property(type CACHE ${setting} PROPERTY TYPE)
  if(type STREQUAL "PATH")
    set(value "<folder>")
  else()
    set(value "<file>")
  endif()
  set(${out} "    set it, ${what}: the environment variable ${setting} (presets shipping, "
             "win32-real-sdk) or -D${setting}=${value}" PARENT_SCOPE)
endfunction()

# The problem, the further arguments joined, names |setting| and says what
# is wrong with it.
function(kelo_bad_setting setting)
  string(CONCAT problem ${ARGN})
  kelo_setting_hint(${setting} hint)
  kelo_setting_error("  ${problem}\n${hint}")
endfunction()

if(NOT WIN32)
  kelo_setting_error("  KELO_REAL_SDK builds the Windows worker: use a Windows compiler\n"
                     "    configure with the preset win32-real-sdk (i686 mingw) or shipping (Visual Studio 2022), "
                     "or --toolchain cmake/toolchains/mingw-i686.cmake")
endif()

set(KELO_CEF_ROOT "" CACHE PATH
    "the root folder of a CEF binary distribution of branch 4430 (include/, libcef_dll/, Release/)")
set(KELO_CEF_LIBRARY "" CACHE FILEPATH
    "libcef.dll's import library (empty: Release/libcef.lib of KELO_CEF_ROOT)")
set(KELO_CLIENT_INCLUDE_DIR "" CACHE PATH
    "the folder of the client's CefIntegration.h and LogManager.h")
set(KELO_CLIENT_CEF_INTEGRATION_LIBRARY "" CACHE FILEPATH
    "CefIntegration.dll's import library")
set(KELO_CLIENT_LOG_MANAGER_LIBRARY "" CACHE FILEPATH
    "LogManager.dll's import library")
if(KELO_CEF_LIBRARY STREQUAL "")
  set(KELO_CEF_LIBRARY "${KELO_CEF_ROOT}/Release/libcef.lib")
endif()

# Values are quoted throughout: an unset setting is an empty argument, which
# CMake drops unless quoted. Each check answers in |ok| whether the setting
# passed, so that what depends on it is checked only then.

# |setting| names an existing folder.
function(kelo_check_folder setting ok)
  set(folder "${${setting}}")
  if(folder STREQUAL "")
    kelo_bad_setting(${setting} "${setting} is not set")
  elseif(NOT EXISTS "${folder}")
    kelo_bad_setting(${setting} "${setting}: ${folder} does not exist")
  elseif(NOT IS_DIRECTORY "${folder}")
    kelo_bad_setting(${setting} "${setting}: ${folder} is a file, not a folder")
  else()
    set(${ok} TRUE PARENT_SCOPE)
    return()
  endif()
  set(${ok} FALSE PARENT_SCOPE)
endfunction()

# |path|, named by |setting| or found in the folder it names, is a file.
function(kelo_check_file setting path ok)
  if("${${setting}}" STREQUAL "")
    kelo_bad_setting(${setting} "${setting} is not set")
  elseif(NOT EXISTS "${path}")
    kelo_bad_setting(${setting} "${setting}: ${path} missing")
  elseif(IS_DIRECTORY "${path}")
    kelo_bad_setting(${setting} "${setting}: ${path} is a folder, not a file")
  else()
    set(${ok} TRUE PARENT_SCOPE)
    return()
  endif()
  set(${ok} FALSE PARENT_SCOPE)
endfunction()

# The folder that |setting| names holds each of the further arguments, files.
function(kelo_check_folder_files setting ok)
  kelo_check_folder(${setting} folder_ok)
  if(NOT folder_ok)
    set(${ok} FALSE PARENT_SCOPE)
    return()
  endif()
  set(missing "")
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${${setting}}/${file}" OR IS_DIRECTORY "${${setting}}/${file}")
      list(APPEND missing "${file}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " names)
    kelo_bad_setting(${setting} "${setting}: ${${setting}} lacks the file(s) ${names}")
    set(${ok} FALSE PARENT_SCOPE)
  else()
    set(${ok} TRUE PARENT_SCOPE)
  endif()
endfunction()

kelo_check_folder_files(KELO_CEF_ROOT cef_root_ok
  include/cef_v8.h include/cef_version.h cef_paths.gypi cef_paths2.gypi)
if(cef_root_ok AND WIN32 AND NOT MSVC)
  # CEF's atomics for g++ on x86: its Windows distribution ships the MSVC
  # variant only; the header is the same in every distribution of a version.
  set(atomics include/base/internal/cef_atomicops_x86_gcc.h)
  if(NOT EXISTS "${KELO_CEF_ROOT}/${atomics}")
    kelo_bad_setting(KELO_CEF_ROOT "KELO_CEF_ROOT: ${KELO_CEF_ROOT}/${atomics} missing: with g++, "
                                   "copy it from CEF's Linux distribution of the same version")
  endif()
endif()
# The worker uses the API generation of branch 4430 (process messages travel
# through frames); another branch's headers may compile and behave otherwise.
if(cef_root_ok)
  file(STRINGS "${KELO_CEF_ROOT}/include/cef_version.h" cef_chrome_build
       REGEX "^#define CHROME_VERSION_BUILD [0-9]+$")
  if(NOT cef_chrome_build MATCHES " 4430$")
    kelo_bad_setting(KELO_CEF_ROOT "KELO_CEF_ROOT: ${KELO_CEF_ROOT} is no distribution of CEF branch 4430 "
                                   "(include/cef_version.h: \"${cef_chrome_build}\")")
  endif()
endif()
# Its default lies in the distribution: checked once the root is.
if(cef_root_ok OR NOT KELO_CEF_LIBRARY STREQUAL "${KELO_CEF_ROOT}/Release/libcef.lib")
  kelo_check_file(KELO_CEF_LIBRARY "${KELO_CEF_LIBRARY}" cef_library_ok)
endif()
kelo_check_folder_files(KELO_CLIENT_INCLUDE_DIR client_include_ok CefIntegration.h LogManager.h)
foreach(setting KELO_CLIENT_CEF_INTEGRATION_LIBRARY KELO_CLIENT_LOG_MANAGER_LIBRARY)
  kelo_check_file(${setting} "${${setting}}" library_ok)
endforeach()

# The wrapper's sources, read from the distribution's lists; a listed file
# that the distribution lacks is one more wrong setting.
include(${CMAKE_CURRENT_LIST_DIR}/cef/libcef_dll_wrapper.cmake)
if(cef_root_ok)
  kelo_cef_wrapper_sources(cef_wrapper_sources)
endif()

get_property(setting_errors GLOBAL PROPERTY KELO_REAL_SDK_ERRORS)
if(setting_errors)
  list(LENGTH setting_errors count)
  list(JOIN setting_errors "\n" text)
  message(FATAL_ERROR "KELO_REAL_SDK: ${count} wrong setting(s):\n${text}\n")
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

kelo_add_cef_wrapper("${cef_wrapper_sources}")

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
