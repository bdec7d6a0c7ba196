# The sample named-argument driver, linked to the shared library like any driver.
add_executable(qora_named_driver named/named_driver.cpp)
target_link_libraries(qora_named_driver PRIVATE QORAopUtilities::QORAopUtilities qora_sample_common)
set_target_properties(qora_named_driver PROPERTIES OUTPUT_NAME named_driver)
qora_set_warnings(qora_named_driver)
