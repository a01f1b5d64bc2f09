#!/usr/bin/env bash
# Checks that the build tools and libraries are present; installs what is missing with
# apt-get when run as root, otherwise prints the apt-get line to run and stops.
set -euo pipefail

missing=()
have() { command -v "$1" >/dev/null 2>&1; }
have_header() { [ -e "/usr/include/$1" ] || [ -e "/usr/local/include/$1" ]; }

have cmake || missing+=(cmake)
have ninja || missing+=(ninja-build)
have g++ || missing+=(g++)
have_header gtest/gtest.h || missing+=(libgtest-dev)
have_header gmock/gmock.h || missing+=(libgmock-dev)
have_header benchmark/benchmark.h || missing+=(libbenchmark-dev)
have_header boost/signals2.hpp || missing+=(libboost-dev)
have_header nlohmann/json.hpp || missing+=(nlohmann-json3-dev)
if [ "${VOSTEL_NEED_CLANG:-0}" = 1 ]; then
  have clang++ || missing+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || missing+=(libclang-rt-dev)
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
