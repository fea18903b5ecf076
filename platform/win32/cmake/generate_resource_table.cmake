# Writes the host build's resource table: a C++ source that holds the bytes
# of every file that res/resources.cmake lists, once per language.
#   cmake -DRESOURCE_LIST=<res/resources.cmake> -DOUTPUT=<file.cc> -P <this>
include(${RESOURCE_LIST})

set(arrays "")
set(entries "")
set(index 0)
foreach(entry IN LISTS KELO_CUSTOM_RESOURCES)
  kelo_split_custom_resource("${entry}" resource)
  file(READ ${resource_FILE} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line (CMake's regular expressions have no {16}).
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  # An empty file still needs an array of at least one element.
  if(size EQUAL 0)
    set(bytes "0")
  endif()
  file(RELATIVE_PATH name ${CMAKE_CURRENT_LIST_DIR}/../../.. ${resource_FILE})
  string(APPEND arrays "// ${name}\nconst unsigned char kData${index}[] = {\n    ${bytes}};\n")
  foreach(language IN LISTS resource_LANGUAGES)
    string(APPEND entries
           "    {${resource_TYPE}, ${resource_ID}, ${language}, kData${index}, ${size}},\n")
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

if(entries STREQUAL "")
  set(table "const ResourceTable kResourceTable = {nullptr, 0};\n")
else()
  set(table "const kelo_resource kEntries[] = {\n${entries}};\n")
  string(APPEND table "}  // namespace\n\n")
  string(APPEND table "const ResourceTable kResourceTable = {\n")
  string(APPEND table "    kEntries, sizeof(kEntries) / sizeof(kEntries[0])};\n")
  set(arrays "namespace {\n\n${arrays}\n")
endif()

file(WRITE ${OUTPUT}.tmp
     "// Generated at build time from res/resources.cmake. Do not edit.\n\n"
     "#include \"resource_table.h\"\n\n"
     "namespace standin {\n"
     "${arrays}${table}\n"
     "}  // namespace standin\n")
# Unchanged content keeps its time stamp, so nothing recompiles needlessly.
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
