#!/usr/bin/env bash
# Checks that the build tools, libraries and the font are present; installs what is missing with
# apt-get when run as root, otherwise prints the apt-get line to run and stops.
#
#   scripts/setup.sh             everything: the library, the tools, the tests and benchmarks
#   scripts/setup.sh --runtime   only what building the library and the tools needs; configure
#                                with -DVOSTEL_TESTS=OFF -DVOSTEL_BENCH=OFF then
set -euo pipefail

runtime=0
case "${1:-}" in
  "") ;;
  --runtime) runtime=1 ;;
  -h|--help)
    sed -n '2,7s/^# \{0,1\}//p' "$0"
    exit 0 ;;
  *)
    echo "setup: unknown option $1 (use --runtime or nothing)" >&2
    exit 2 ;;
esac

missing=()
have() { command -v "$1" >/dev/null 2>&1; }
have_header() { [ -e "/usr/include/$1" ] || [ -e "/usr/local/include/$1" ]; }

have cmake || missing+=(cmake)
have ninja || missing+=(ninja-build)
have g++ || missing+=(g++)
have_header nlohmann/json.hpp || missing+=(nlohmann-json3-dev)
# The command lines of the tools.
have_header CLI/CLI.hpp || missing+=(libcli11-dev)
# Pictures (library cclpaint): PNG files, FreeType, and the one pinned font face its
# reference pictures were drawn with.
have_header png.h || missing+=(libpng-dev)
have_header freetype2/ft2build.h || missing+=(libfreetype-dev)
[ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] && [ -e /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ] || missing+=(fonts-dejavu-core)
# Windows on screen (library cclsdl, optional in the build).
have_header SDL2/SDL.h || missing+=(libsdl2-dev)
if [ "$runtime" = 0 ]; then
  have_header gtest/gtest.h || missing+=(libgtest-dev)
  have_header gmock/gmock.h || missing+=(libgmock-dev)
  have_header benchmark/benchmark.h || missing+=(libbenchmark-dev)
  have_header boost/signals2.hpp || missing+=(libboost-dev)  # a benchmark's baseline
  # The on-screen tests: a virtual X server and real X input events.
  have Xvfb || missing+=(xvfb)
  have xdotool || missing+=(xdotool)
  have xwd || missing+=(x11-apps)  # window dumps of the string-list editor's screen test
  if [ "${VOSTEL_NEED_CLANG:-0}" = 1 ]; then
    have clang++ || missing+=(clang)
    ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || missing+=(libclang-rt-dev)
  fi
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" = 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "setup: missing ${missing[*]}; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
