#!/usr/bin/env bash
# Builds the optimised tree (RelWithDebInfo, no sanitizers, no tests) in
# build-release/ and runs the benchmarks. Arguments go to the benchmark
# program (for example `scripts/bench.sh --benchmark_filter=Formula`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
BUILD_DIR=${BUILD_DIR:-build-release}
export QT_QPA_PLATFORM=offscreen

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVO_TESTS=OFF -DTESSIVO_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target tessivo_bench
"$BUILD_DIR"/bench/tessivo_bench "$@"
