# spdlog and fmt in header-only mode from Debian's packages. The cross builds
# must not see the host's whole /usr/include, so they get a build-local folder
# holding links to the two header folders only.
set(KELO_SPDLOG_INCLUDE ${CMAKE_BINARY_DIR}/spdlog-include)
file(MAKE_DIRECTORY ${KELO_SPDLOG_INCLUDE})
foreach(dir spdlog fmt)
  file(CREATE_LINK /usr/include/${dir} ${KELO_SPDLOG_INCLUDE}/${dir} SYMBOLIC)
endforeach()
add_library(kelo_spdlog INTERFACE)
target_include_directories(kelo_spdlog SYSTEM INTERFACE ${KELO_SPDLOG_INCLUDE})
# Debian's tweakme.h already selects the external fmt.
target_compile_definitions(kelo_spdlog INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
