#!/usr/bin/env bash
# Sets everything up and runs every test: the unit and end-to-end tests on the release
# build, 200 recorded frames under valgrind's memcheck, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers of the file readers for
# a minute each.
# Needs no display: the tests that want one start their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
./setup.sh

jobs=$(nproc)
echo "== tests (release build)"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== 200 recorded frames under valgrind memcheck"
# Capped at SSE2: valgrind does not know every newer instruction the variants use.
frames=$(mktemp -d)
(cd build && BRINKHOEF_CPU=sse2 valgrind --quiet --error-exitcode=1 \
  ./brinkhoef --record "$frames" --frames 200)
rm -rf "$frames"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINKHOEF_SANITIZE=ON \
  -DBRINKHOEF_DATA=OFF -DBRINKHOEF_BENCH=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$jobs" -L unit)

echo "== fuzzers of the file readers"
./fuzz/run.sh

echo "== all tests passed"
