# A packager's build of this checkout with the platform's default compiler and flags: the
# defaults, the messages, the install components (once, in the plain native build).
if(NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_test(NAME packaging COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/run-packaging.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(packaging PROPERTIES TIMEOUT 300)
endif()
