# Where scripts/build-libzip-mingw.sh installs the static MinGW libzip by default, as the
# cache variable QORX_LIBZIP_MINGW_PREFIX. Shared by the companion and the project's top
# level (which builds the companion for Windows only when the prefix holds libzip).
if(NOT "$ENV{QORA_DEPS_CACHE}" STREQUAL "")
  set(_qorx_deps_cache "$ENV{QORA_DEPS_CACHE}")
else()
  set(_qorx_deps_cache "$ENV{HOME}/.cache/qoraop")
endif()
set(QORX_LIBZIP_MINGW_PREFIX "${_qorx_deps_cache}/libzip-mingw" CACHE PATH
    "Prefix of the static MinGW libzip (scripts/build-libzip-mingw.sh)")
unset(_qorx_deps_cache)
set(QORX_LIBZIP_MINGW_CONFIG "${QORX_LIBZIP_MINGW_PREFIX}/lib/cmake/libzip/libzip-config.cmake")
