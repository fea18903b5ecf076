# libcef_dll_wrapper: CEF's C++ API over libcef's C API, built from the
# distribution's libcef_dll/ with this build's compiler, flags and runtime
# (its objects are linked into the worker). The sources are the lists that
# the distribution's own libcef_dll/CMakeLists.txt is generated from, read
# from the cef_paths*.gypi files at its root; that CMakeLists.txt itself
# needs CEF's MSVC-only flag set.

# The .cc files of list |name| in the distribution's |gypi| file.
function(kelo_cef_gypi_sources gypi name out)
  file(READ ${KELO_CEF_ROOT}/${gypi} text)
  string(REGEX MATCH "'${name}': \\[[^]]*\\]" block "${text}")
  string(REGEX MATCHALL "'[^']+\\.cc'" files "${block}")
  if(NOT files)
    message(FATAL_ERROR "${KELO_CEF_ROOT}/${gypi}: no sources in list '${name}'")
  endif()
  list(TRANSFORM files REPLACE "^'(.+)'$" "${KELO_CEF_ROOT}/\\1")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

kelo_cef_gypi_sources(cef_paths2.gypi libcef_dll_wrapper_sources_base base_sources)
kelo_cef_gypi_sources(cef_paths2.gypi libcef_dll_wrapper_sources_common common_sources)
kelo_cef_gypi_sources(cef_paths.gypi autogen_client_side client_side_sources)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${KELO_CEF_ROOT}/cef_paths.gypi ${KELO_CEF_ROOT}/cef_paths2.gypi)

add_library(libcef_dll_wrapper STATIC
  ${base_sources} ${common_sources} ${client_side_sources})
set_target_properties(libcef_dll_wrapper PROPERTIES PREFIX "")
# The wrapper's side of CEF's headers; consumers must not define it.
target_compile_definitions(libcef_dll_wrapper PRIVATE WRAPPING_CEF_SHARED)
target_link_libraries(libcef_dll_wrapper PUBLIC kelo_cef_headers)
kelo_without_warnings(libcef_dll_wrapper)
