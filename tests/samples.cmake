# The sample drivers: how they show names (a table of edges), and as real processes their
# own words and the names they print; on Linux also a standard output that cannot be
# written, and the order of the help and the error when both streams go to one pipe.
qora_add_gtest(shown_text_test SOURCES shown_text_test.cpp LIBRARIES qora_sample_common)
qora_register_test(shown_text shown_text_test)

qora_add_gtest(sample_drivers_test SOURCES sample_drivers_test.cpp)
add_dependencies(sample_drivers_test qora_translator_driver qora_named_driver)
target_compile_definitions(sample_drivers_test PRIVATE
  "QORA_TEST_TRANSLATOR_DRIVER=\"$<TARGET_FILE:qora_translator_driver>\""
  "QORA_TEST_NAMED_DRIVER=\"$<TARGET_FILE:qora_named_driver>\"")
qora_register_test(sample_drivers sample_drivers_test)

if(NOT WIN32)
  add_test(NAME sample_drivers_output
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sample_drivers_output.sh
                   $<TARGET_FILE:qora_translator_driver> $<TARGET_FILE:qora_named_driver>
                   ${PROJECT_SOURCE_DIR}/samples/examples/assembly.zip)
  set_tests_properties(sample_drivers_output PROPERTIES TIMEOUT 120)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    # The sanitizers' dlopen interceptor hides the library's $ORIGIN RUNPATH.
    set_tests_properties(sample_drivers_output PROPERTIES
      ENVIRONMENT "LD_LIBRARY_PATH=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
  endif()
endif()
