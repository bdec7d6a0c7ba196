# Holds the library's dynamic symbol table to exactly the two entry points.
# Usage: cmake -DLIBRARY=<.so> -DNM=<nm> -P export_list.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; absolute symbols (type A) are version-node names.
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^ ]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "A")
    list(APPEND exported "${CMAKE_MATCH_2}")
  endif()
endforeach()
list(SORT exported)
if(NOT exported STREQUAL "ExtractUtilFunction;ReleaseDocument")
  message(FATAL_ERROR "exported: '${exported}', expected only ExtractUtilFunction and ReleaseDocument")
endif()
message(STATUS "exports: ${exported}")
