# The worker's symbols, kept beside its executable in a file of their own, so
# that what ships is small and a dump from the field still reads as a stack
# (scripts/symbolize-dump).
if(MSVC)
  # A PDB beside the executable, whatever the build type (/Zi, /DEBUG).
  # /DEBUG turns /OPT:REF and /OPT:ICF off unless asked for; the worker asks
  # for both.
  set(CMAKE_MSVC_DEBUG_INFORMATION_FORMAT ProgramDatabase)
  add_link_options(/DEBUG)
endif()

# add_subdirectory(|directory|), its programs linked by a rule that then moves
# their DWARF into <program>.debug and names that file in the program's
# .gnu_debuglink. Only there, where the product is: the stand-ins, tests and
# benchmarks do not ship, and keep their DWARF inside.
function(kelo_add_subdirectory_keeping_symbols directory)
  if(WIN32 AND NOT MSVC)
    foreach(language C CXX)
      list(APPEND CMAKE_${language}_LINK_EXECUTABLE
           "${CMAKE_OBJCOPY} --only-keep-debug <TARGET> <TARGET>.debug"
           "${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=<TARGET>.debug <TARGET>")
    endforeach()
  endif()
  add_subdirectory(${directory})
endfunction()
