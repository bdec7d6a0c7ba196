# Runs a replay program with TMPDIR set to a fresh folder and fails unless the folder is
# empty again afterwards (it cleans up after itself), and with TMPDIR naming a folder that
# does not exist, where it must fail rather than write somewhere else.
#   cmake -DREPLAY=<program> -DFOLDER=<fresh folder> -DINPUTS=<dir;dir> [-DLIBRARY_PATH=<dir>] -P replay_leaves_nothing.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(environment "TMPDIR=${FOLDER}")
if(LIBRARY_PATH)
  list(APPEND environment "LD_LIBRARY_PATH=${LIBRARY_PATH}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} "${REPLAY}" ${INPUTS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${REPLAY} failed: ${status}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true "${FOLDER}/*")
if(left)
  message(FATAL_ERROR "left behind in TMPDIR: ${left}")
endif()
file(REMOVE_RECURSE "${FOLDER}")

set(environment "TMPDIR=${FOLDER}/missing")
if(LIBRARY_PATH)
  list(APPEND environment "LD_LIBRARY_PATH=${LIBRARY_PATH}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} "${REPLAY}" ${INPUTS}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "${REPLAY} ran with TMPDIR naming no folder: it wrote somewhere else")
endif()
