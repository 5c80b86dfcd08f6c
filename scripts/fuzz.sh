#!/usr/bin/env bash
# Fuzzes whole sessions of both editions with libFuzzer under ASan and UBSan for a bounded time.
#   scripts/fuzz.sh [SECONDS]     (default 60)
# Builds with Clang in build-fuzz/, starts from the checked-in seeds in tests/fuzz/corpus/ and
# keeps what it finds new in build-fuzz/corpus/. Fails on any crash, sanitizer report, timeout
# or runaway output; the input that caused it is left as build-fuzz/crash-* (or leak-, timeout-).
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

CXX=${FUZZ_CXX:-clang++} cmake -S "$root" -B "$build" -DLINDEN_FUZZ=ON -DLINDEN_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j --target session_fuzzer >/dev/null
mkdir -p "$build/corpus"
cd "$build"
./session_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/" corpus "$root/tests/fuzz/corpus"
