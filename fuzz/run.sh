#!/usr/bin/env bash
# Builds the fuzzers of the file readers (the TGA reader twice: from memory, and from a file
# against memory) and svtool's OBJ reader with clang and runs each for FUZZ_SECONDS (default
# 60), from our seeds and the kept regressions. Any crash, leak or sanitizer report fails the
# run and leaves the input in build-fuzz/artifacts/: copy it into fuzz/regressions/<reader>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DBRINKHOEF_FUZZ=ON -DBRINKHOEF_DATA=OFF -DBRINKHOEF_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tga_fuzzer tga_file_fuzzer sv_fuzzer glyph_table_fuzzer obj_fuzzer \
  make_seeds
"$build/fuzz/make_seeds" "$build/seeds"
mkdir -p "$build/artifacts"

for reader in tga tga_file sv glyph_table obj; do
  corpus="$build/corpus/$reader"
  mkdir -p "$corpus" "fuzz/regressions/$reader"
  echo "fuzz: $reader for ${seconds}s"
  "$build/fuzz/${reader}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$reader-" -max_len=16384 \
    "$corpus" "$build/seeds/$reader" "fuzz/regressions/$reader" 2>"$build/$reader-fuzz.log" ||
    { tail -40 "$build/$reader-fuzz.log"; echo "fuzz: $reader failed; input in $build/artifacts/"; exit 1; }
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' "$build/$reader-fuzz.log" || true
done
