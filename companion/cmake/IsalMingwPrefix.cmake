# Where scripts/build-isal-mingw.sh installs the static MinGW ISA-L by default, as the
# cache variable QORX_ISAL_MINGW_PREFIX (beside the MinGW libzip of LibzipMingwPrefix.cmake).
if(NOT "$ENV{QORA_DEPS_CACHE}" STREQUAL "")
  set(_qorx_deps_cache "$ENV{QORA_DEPS_CACHE}")
else()
  set(_qorx_deps_cache "$ENV{HOME}/.cache/qoraop")
endif()
set(QORX_ISAL_MINGW_PREFIX "${_qorx_deps_cache}/isal-mingw" CACHE PATH
    "Prefix of the static MinGW ISA-L (scripts/build-isal-mingw.sh)")
unset(_qorx_deps_cache)
set(QORX_ISAL_MINGW_LIBRARY "${QORX_ISAL_MINGW_PREFIX}/lib/libisal.a")
