#!/usr/bin/env bash
# Installs, as root (or through sudo) on Debian 12, what one road of the project needs;
# a no-op when everything is there. Nothing else is assumed of the machine.
#
# Usage: scripts/install-deps.sh GROUP...
#   demo     the Linux build of the library, the companion (libzip, ISA-L) and the sample drivers
#   linux    the Linux test suites (also those under the sanitizers): GoogleTest, Google
#            Benchmark, valgrind, zip, doxygen (the API reference), and a locale with a
#            decimal comma
#   windows  the MinGW-w64 cross compilers, MinGW zlib, GoogleTest's sources, Wine,
#            pkg-config (for the driver built through the .pc file), and what fetches and
#            builds Debian's libzip and ISA-L source packages for MinGW (nasm, make)
#   fuzz     clang with libFuzzer and the sanitizer runtimes
#   bench    the tools the benchmarks compare against, and the timer they use
set -euo pipefail

demo=(cmake ninja-build g++ pkg-config libzip-dev libisal-dev)
linux=("${demo[@]}" libgtest-dev libbenchmark-dev valgrind zip unzip locales binutils doxygen)
windows=(cmake ninja-build g++-mingw-w64-x86-64 libz-mingw-w64-dev libgtest-dev wine64 dpkg-dev zip pkg-config
         nasm make)
fuzz=(cmake ninja-build clang libclang-rt-14-dev libzip-dev libisal-dev pkg-config)
bench=("${demo[@]}" libbenchmark-dev libarchive-tools unzip zip time hyperfine)

[ $# -gt 0 ] || { echo "usage: install-deps.sh demo|linux|windows|fuzz|bench ..." >&2; exit 2; }
packages=()
want_locale=0
want_sources=0
for group in "$@"; do
  case $group in
    demo) packages+=("${demo[@]}") ;;
    linux|linux-asan) packages+=("${linux[@]}"); want_locale=1 ;;
    windows) packages+=("${windows[@]}"); want_sources=1 ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps.sh: installing ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, for the tests of the real-number getter.
if [ $want_locale -eq 1 ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

# Debian's source packages, from which the Windows build makes its MinGW libzip and ISA-L.
if [ $want_sources -eq 1 ]; then
  bash "$(dirname "$0")/enable-deb-src.sh"
fi
