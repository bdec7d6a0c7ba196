# The named-argument parser: registry and pair parser, typed getters, archive expansion
# (against the recording test companion), and real processes through a helper driver.
qora_add_gtest(named_parser_test SOURCES named_parser_test.cpp named_values_test.cpp)
qora_register_test(named_parser named_parser_test)

qora_add_gtest(named_archive_test SOURCES named_archive_test.cpp)
qora_register_test(named_archive named_archive_test COMPANION recording FILTER "*NamedArchive*")

qora_add_helper(named_args_helper SOURCES helpers/named_args_helper.cpp)
qora_add_gtest(named_process_test SOURCES named_process_test.cpp)
add_dependencies(named_process_test named_args_helper qora_test_companion_recording)
qora_register_test(named_process named_process_test COMPANION recording FILTER "*NamedProcess*")

# The sample driver reads every value through the typed getters.
if(QORAOP_BUILD_SAMPLES)
  add_test(NAME named_driver_sample
           COMMAND qora_named_driver -ids 3,17 -input m.bxt -tolerance 0.25 -overwrite True)
  set_tests_properties(named_driver_sample PROPERTIES PASS_REGULAR_EXPRESSION
    "input      m.bxt \\(5 characters\\)\r?\noutput     \\(none\\)\r?\ntolerance  0.25\r?\nverbosity  1\r?\noverwrite  yes\r?\nids        2: 3 17\r?\n")
  add_test(NAME named_driver_sample_bad_ids COMMAND qora_named_driver -input m.bxt -ids 3,x)
  set_tests_properties(named_driver_sample_bad_ids PROPERTIES PASS_REGULAR_EXPRESSION
    "named_driver: -ids \"3,x\": every comma-separated piece must begin with a number")
endif()
