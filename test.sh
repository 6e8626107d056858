#!/usr/bin/env bash
# Sets everything up and runs every test: the unit and end-to-end tests on the release
# build, 200 recorded frames under valgrind's memcheck, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the browser version (its unit tests in
# WebAssembly under node, its page in headless chromium), then the fuzzers of the file
# readers for a minute each.
# Needs no display: the tests that want one start their own Xvfb, headless sway or chromium.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
./setup.sh

# What the tests, benchmarks and fuzzers need besides the demo's own packages.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  libpixman-1-dev libsdl2-image-dev libmpg123-dev valgrind
  fonts-dejavu-core  # a face far wider than the page font, for the clipping tests
  # display tests without a screen
  xvfb xauth xdotool x11-apps x11-utils libx11-dev libxdamage-dev
  openbox  # a window manager, for the display tests that want one
  xfonts-base  # the X server's core fonts, without which SDL's message box cannot show
  sway grim wtype  # a headless Wayland compositor, its screenshots and a virtual keyboard
  ffmpeg desktop-file-utils  # video capture, install checks
  emscripten chromium  # the browser version: its compiler, and the browser its tests drive
)
# node and npm run the browser tests: the machine's own where it has them, Debian's otherwise
# (Debian's npm would clash with a node of another source).
command -v node >/dev/null || test_packages+=(nodejs)
command -v npm >/dev/null || test_packages+=(npm)
ci/install-packages "${test_packages[@]}"
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DBRINKHOEF_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror >/dev/null
cmake --build build -j"$(nproc)"

jobs=$(nproc)
echo "== tests (release build)"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== 200 recorded frames under valgrind memcheck"
# At the processor's level: valgrind knows the SSE2 and SSSE3 instructions the variants use.
frames=$(mktemp -d)
(cd build && valgrind --quiet --error-exitcode=1 ./brinkhoef --record "$frames" --frames 200)
rm -rf "$frames"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINKHOEF_SANITIZE=ON \
  -DBRINKHOEF_DATA=OFF -DBRINKHOEF_BENCH=OFF -DBRINKHOEF_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$jobs" -L unit)

echo "== the browser version: unit tests in WebAssembly under node, the page in chromium"
emcmake cmake -S . -B build-web -DBRINKHOEF_WEB=ON -DBRINKHOEF_TESTS=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror >/dev/null
cmake --build build-web -j"$jobs"
(cd build-web && ctest --output-on-failure -j"$jobs" -L unit)
# playwright-core as the lock file pins it; it drives Debian's chromium and downloads no browser.
(cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund && node --test)

echo "== fuzzers of the file readers"
./fuzz/run.sh

echo "== all tests passed"
