# The sample translator driver, linked to the shared library like any driver.
add_executable(qora_translator_driver translator/translator_driver.cpp)
target_link_libraries(qora_translator_driver PRIVATE QORAopUtilities::QORAopUtilities qora_sample_common)
set_target_properties(qora_translator_driver PROPERTIES OUTPUT_NAME translator_driver)
qora_set_warnings(qora_translator_driver)
