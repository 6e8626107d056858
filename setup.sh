#!/usr/bin/env bash
# Sets up a Debian 12 machine for brinkhoef and builds it into build/: installs the packages
# the demo needs (only those missing), then configures and builds, which also generates the
# data files into build/data/. The tests' packages are test.sh's to install.
set -euo pipefail
cd "$(dirname "$0")"

# What the demo needs to build, make its data files and run; test.sh adds what the tests need.
ci/install-packages \
  cmake g++ make pkg-config \
  libsdl2-dev libsdl2-mixer-dev libfontconfig-dev libfreetype-dev libpng-dev \
  libmp3lame-dev fonts-kaushanscript python3 python3-fonttools \
  libwayland-dev wayland-protocols libx11-dev libxrandr-dev  # Wayland's shared memory, X11's RandR

# CI builds with warnings as errors; a user's newer compiler may warn where ours does not.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror
cmake --build build -j"$(nproc)"
