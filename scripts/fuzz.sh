#!/usr/bin/env bash
# Fuzzes whole sessions of both editions, then the terminal's line editor, with libFuzzer under
# ASan and UBSan for a bounded time: two thirds of it for the sessions, the rest for the editor.
#   scripts/fuzz.sh [SECONDS]     (default 60)
# Builds with Clang in build-fuzz/, starts from the checked-in seeds in tests/fuzz/corpus/ and
# tests/fuzz/editor_corpus/, and keeps what it finds new in build-fuzz/. Fails on any crash,
# sanitizer report, timeout, runaway output or broken line; the input that caused it is left as
# build-fuzz/crash-* (or leak-, timeout-).
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

CXX=${FUZZ_CXX:-clang++} cmake -S "$root" -B "$build" -DLINDEN_FUZZ=ON -DLINDEN_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)" --target session_fuzzer line_editor_fuzzer >/dev/null
mkdir -p "$build/corpus" "$build/editor_corpus"
cd "$build"
./session_fuzzer -max_total_time=$((seconds * 2 / 3)) -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/" \
  corpus "$root/tests/fuzz/corpus"
# The editor's runs are short and its features many: the entropic schedule's bookkeeping of them
# took more time than the runs once the corpus had grown (-entropic=0: 1.7 times the runs).
./line_editor_fuzzer -max_total_time=$((seconds - seconds * 2 / 3)) -max_len=128 -entropic=0 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/" \
  editor_corpus "$root/tests/fuzz/editor_corpus"
