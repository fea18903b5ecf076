# libcef_dll_wrapper: CEF's C++ API over libcef's C API, built from the
# distribution's libcef_dll/ with this build's compiler, flags and runtime
# (its objects are linked into the worker). The sources are the lists that
# the distribution's own libcef_dll/CMakeLists.txt is generated from, read
# from the cef_paths*.gypi files at its root; that CMakeLists.txt itself
# needs CEF's MSVC-only flag set.

# The .cc files of list |name| in the distribution's |gypi| file; an empty
# or absent list is a wrong KELO_CEF_ROOT (kelo_bad_setting).
function(kelo_cef_gypi_sources gypi name out)
  file(READ "${KELO_CEF_ROOT}/${gypi}" text)
  string(REGEX MATCH "'${name}': \\[[^]]*\\]" block "${text}")
  string(REGEX MATCHALL "'[^']+\\.cc'" files "${block}")
  if(NOT files)
    kelo_bad_setting(KELO_CEF_ROOT "KELO_CEF_ROOT: ${KELO_CEF_ROOT}/${gypi}: no sources in list '${name}'")
  endif()
  list(TRANSFORM files REPLACE "^'(.+)'$" "\\1")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The wrapper's sources (full paths) in |out|. The distribution must hold
# every one its lists name: those it lacks are reported as one wrong
# KELO_CEF_ROOT, by name, instead of CMake's "Cannot find source file" for
# the first.
function(kelo_cef_wrapper_sources out)
  kelo_cef_gypi_sources(cef_paths2.gypi libcef_dll_wrapper_sources_base base_sources)
  kelo_cef_gypi_sources(cef_paths2.gypi libcef_dll_wrapper_sources_common common_sources)
  kelo_cef_gypi_sources(cef_paths.gypi autogen_client_side client_side_sources)
  set(sources ${base_sources} ${common_sources} ${client_side_sources})
  set(missing "")
  foreach(file IN LISTS sources)
    if(NOT EXISTS "${KELO_CEF_ROOT}/${file}")
      list(APPEND missing "${file}")
    endif()
  endforeach()
  if(missing)
    list(LENGTH missing count)
    list(LENGTH sources listed)
    list(JOIN missing "\n      " names)
    kelo_bad_setting(KELO_CEF_ROOT
      "KELO_CEF_ROOT: ${KELO_CEF_ROOT} lacks ${count} of the ${listed} wrapper sources that its "
      "cef_paths.gypi and cef_paths2.gypi list (an incomplete distribution?):\n      ${names}")
  endif()
  list(TRANSFORM sources PREPEND "${KELO_CEF_ROOT}/")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(kelo_add_cef_wrapper sources)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${KELO_CEF_ROOT}/cef_paths.gypi ${KELO_CEF_ROOT}/cef_paths2.gypi)
  add_library(libcef_dll_wrapper STATIC ${sources})
  set_target_properties(libcef_dll_wrapper PROPERTIES PREFIX "")
  # The wrapper's side of CEF's headers; consumers must not define it.
  target_compile_definitions(libcef_dll_wrapper PRIVATE WRAPPING_CEF_SHARED)
  target_link_libraries(libcef_dll_wrapper PUBLIC kelo_cef_headers)
  kelo_without_warnings(libcef_dll_wrapper)
endfunction()
