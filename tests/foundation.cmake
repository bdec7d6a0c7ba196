# The foundation: platform layer, free functions, settings record and companion bridge.
qora_add_gtest(platform_test SOURCES platform_test.cpp)
qora_register_test(platform platform_test)

qora_add_gtest(file_utils_test SOURCES file_utils_test.cpp narrow_conversion_test.cpp settings_record_test.cpp)
qora_register_test(file_utils file_utils_test)

qora_add_gtest(bridge_test SOURCES bridge_test.cpp)
qora_register_test(bridge_absent bridge_test COMPANION none FILTER "BridgeAbsent.*")
qora_register_test(bridge_no_entry bridge_test COMPANION noentry FILTER "BridgeNoEntry.*")
qora_register_test(bridge_recording bridge_test COMPANION recording FILTER "BridgeRecording.*")

# A driver written against the public header alone, linked to the shared library.
qora_add_helper(header_only_driver SOURCES helpers/header_only_driver.cpp)
add_test(NAME header_only_driver COMMAND header_only_driver)

# The shared library exports exactly the intended names.
if(WIN32)
  find_program(QORA_OBJDUMP NAMES ${CMAKE_OBJDUMP} x86_64-w64-mingw32-objdump REQUIRED)
  add_test(NAME exports COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:QORAopUtilities>
           -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/exports/windows.txt -DOBJDUMP=${QORA_OBJDUMP}
           -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
else()
  add_test(NAME exports COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:QORAopUtilities>
           -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/exports/linux.txt -DNM=${CMAKE_NM}
           -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
endif()

