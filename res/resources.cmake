# Custom resources of the worker executable, the ones its code reads back at
# run time. One entry per resource: "<type> <id> <languages> <file>", with
# numeric type and id, the languages as decimal LANGIDs joined by "," and
# the file in res/ whose bytes are bound unchanged (no conversion, no
# terminating zero). The Windows build's .rc binds exactly these files, and
# the host build generates its resource table from the same list.
#
# The script's type and id come from the header that the worker's code reads
# them from; whoever reads this list depends on that header too.
set(KELO_SCRIPT_RESOURCE_HEADER ${CMAKE_CURRENT_LIST_DIR}/ScriptResource.h)
file(STRINGS ${KELO_SCRIPT_RESOURCE_HEADER} script_resource_defines
     REGEX "^#define KELO_SCRIPT_RESOURCE_(TYPE|ID) [0-9]+$")
foreach(define IN LISTS script_resource_defines)
  string(REGEX MATCH "^#define ([A-Z_]+) ([0-9]+)$" matched "${define}")
  set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
if(NOT DEFINED KELO_SCRIPT_RESOURCE_TYPE OR NOT DEFINED KELO_SCRIPT_RESOURCE_ID)
  message(FATAL_ERROR "${KELO_SCRIPT_RESOURCE_HEADER}: no numeric type and id")
endif()
set(KELO_CUSTOM_RESOURCES
    "${KELO_SCRIPT_RESOURCE_TYPE} ${KELO_SCRIPT_RESOURCE_ID} 1033,2052 cef_meeting.js")

# Splits one entry of KELO_CUSTOM_RESOURCES into <prefix>_TYPE, <prefix>_ID,
# <prefix>_LANGUAGES (a list) and <prefix>_FILE (an absolute path). In an
# .rc, LANGID n is "LANGUAGE <n & 0x3FF>, <n >> 10>".
function(kelo_split_custom_resource entry prefix)
  if(NOT entry MATCHES "^([0-9]+) ([0-9]+) ([0-9]+(,[0-9]+)*) ([^ ]+)$")
    message(FATAL_ERROR "res/resources.cmake: malformed entry \"${entry}\"")
  endif()
  string(REPLACE "," ";" languages "${CMAKE_MATCH_3}")
  set(${prefix}_TYPE ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${prefix}_ID ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(${prefix}_LANGUAGES ${languages} PARENT_SCOPE)
  set(${prefix}_FILE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${CMAKE_MATCH_5} PARENT_SCOPE)
endfunction()
