# Drivers built out of tree: against an installed copy (find_package, and pkg-config), and
# with this checkout as a sub-project (FetchContent, add_subdirectory), run with -iZip.
if(CMAKE_CROSSCOMPILING)
  set(QORA_CONSUMER_TOOLCHAIN ${CMAKE_TOOLCHAIN_FILE})
endif()
set(QORA_CONSUMER_ENVIRONMENT "QORA_CONSUMER_CXXFLAGS=${CMAKE_CXX_FLAGS}")
if(QORAOP_INSTALL)
  add_test(NAME consumer COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run-consumer.sh
           ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${QORA_CONSUMER_TOOLCHAIN})
  set_tests_properties(consumer PROPERTIES TIMEOUT 300 ENVIRONMENT "${QORA_CONSUMER_ENVIRONMENT}")
endif()
if(TARGET QORXSampleZipUtilities)
  foreach(inclusion FetchContent add_subdirectory)
    add_test(NAME consumer_${inclusion}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run-subproject.sh ${inclusion} ${PROJECT_SOURCE_DIR}
                     ${QORA_CONSUMER_TOOLCHAIN} ${QORX_LIBZIP_MINGW_PREFIX})
    set_tests_properties(consumer_${inclusion} PROPERTIES TIMEOUT 300 ENVIRONMENT "${QORA_CONSUMER_ENVIRONMENT}")
  endforeach()
endif()
