# GoogleTest: the system package on Linux; built from Debian's sources with the
# project's own toolchain when cross-building for Windows.
if(CMAKE_CROSSCOMPILING)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(QORA_SAVED_BUILD_SHARED_LIBS ${BUILD_SHARED_LIBS})
  set(BUILD_SHARED_LIBS OFF)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(BUILD_SHARED_LIBS ${QORA_SAVED_BUILD_SHARED_LIBS})
else()
  find_package(GTest REQUIRED)
endif()
