#!/usr/bin/env bash
# Sets up a Debian 12 machine for brinkhoef and builds it into build/: installs the packages
# the project needs to build, run and test (only those missing; apt-get update once), then
# configures and builds, which also generates the data files into build/data/.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  # build
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-mixer-dev libfontconfig-dev libfreetype-dev libpng-dev
  # tests, benchmarks, fuzzers
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  libpixman-1-dev libsdl2-image-dev valgrind
  # display tests without a screen
  xvfb xauth xdotool x11-apps x11-utils libx11-dev libxdamage-dev
  # data generation
  libmp3lame-dev fonts-kaushanscript python3 python3-fonttools
  libmpg123-dev  # the tests decode the tune with it
  # video capture, install checks
  ffmpeg desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
