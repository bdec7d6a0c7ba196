# The translator parser: the option loop, the switch handlers, the acquisition, the
# archive fallback (with and without a companion) and real processes.
qora_add_gtest(translator_parser_test SOURCES
  option_loop_test.cpp switch_handlers_test.cpp translator_acquisition_test.cpp)
qora_register_test(translator_parser translator_parser_test)

qora_add_gtest(translator_archive_test SOURCES translator_archive_test.cpp)
qora_register_test(translator_archive translator_archive_test COMPANION recording FILTER "TranslatorArchive.*")
qora_register_test(translator_archive_absent translator_archive_test COMPANION none
                   FILTER "TranslatorArchiveAbsent.*")

# The probe links the shared library and runs as a real process.
qora_add_helper(translator_probe SOURCES helpers/translator_probe.cpp)
qora_add_gtest(translator_process_test SOURCES translator_process_test.cpp)
add_dependencies(translator_process_test translator_probe)
qora_register_test(translator_process translator_process_test)
