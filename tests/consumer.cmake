# A driver built out of tree against an installed copy (find_package, and pkg-config).
if(CMAKE_CROSSCOMPILING)
  set(QORA_CONSUMER_TOOLCHAIN ${CMAKE_TOOLCHAIN_FILE})
endif()
add_test(NAME consumer COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run-consumer.sh
         ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${QORA_CONSUMER_TOOLCHAIN})
set_tests_properties(consumer PROPERTIES TIMEOUT 300 ENVIRONMENT "QORA_CONSUMER_CXXFLAGS=${CMAKE_CXX_FLAGS}")
