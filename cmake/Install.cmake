# The install rules, in components: Runtime (the shared library and the companion),
# Development (the header, the import library, the CMake package and the pkg-config
# file). The sample drivers install from samples/ as the component Samples.
set(QORAOP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QORAopUtilities)

install(TARGETS QORAopUtilities EXPORT QORAopUtilitiesTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET QORXSampleZipUtilities)
  # Where the bridge loads it from: beside the library in lib/ (its $ORIGIN RUNPATH) on
  # Linux, beside the programs in bin/ on Windows. In the package as QORAopUtilities::Companion.
  install(TARGETS QORXSampleZipUtilities EXPORT QORAopUtilitiesTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/QORAopUtilities.h ${PROJECT_BINARY_DIR}/include/QORAopUtilitiesVersion.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/QORAopUtilities
  COMPONENT Runtime)

include(CMakePackageConfigHelpers)
install(EXPORT QORAopUtilitiesTargets NAMESPACE QORAopUtilities:: DESTINATION ${QORAOP_CMAKE_DIR}
  COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QORAopUtilitiesConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QORAopUtilitiesConfig.cmake INSTALL_DESTINATION ${QORAOP_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QORAopUtilitiesConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QORAopUtilitiesConfig.cmake ${PROJECT_BINARY_DIR}/QORAopUtilitiesConfigVersion.cmake
  DESTINATION ${QORAOP_CMAKE_DIR} COMPONENT Development)

# pkg-config: every path relative to the file's own place, so a relocated install stays right.
set(QORAOP_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QORAOP_PC_TO_PREFIX /root/${QORAOP_PC_DIR} /root)
string(REGEX REPLACE "/$" "" QORAOP_PC_TO_PREFIX "${QORAOP_PC_TO_PREFIX}")
if(MINGW)
  # The import library by its file name: MinGW drivers link with -static, under which
  # -lQORAopUtilities would look only for a static libQORAopUtilities.a.
  set(QORAOP_PC_LIBRARY "-l:libQORAopUtilities.dll.a")
else()
  set(QORAOP_PC_LIBRARY "-lQORAopUtilities")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/QORAopUtilities.pc.in ${PROJECT_BINARY_DIR}/QORAopUtilities.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/QORAopUtilities.pc DESTINATION ${QORAOP_PC_DIR} COMPONENT Development)
