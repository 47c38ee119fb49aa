#!/usr/bin/env bash
# Installs what is needed, builds Ventor and runs every test: the unit tests, the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every fuzz
# target. Any sanitizer report or fuzz finding fails the run.
#
# VENTOR_TEST_QUICK=1 runs the ordinary tests only; VENTOR_FUZZ_SECONDS sets the fuzz smoke
# run's time per target (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=$(nproc)

echo "== unit tests" >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"
[ "${VENTOR_TEST_QUICK:-0}" = 1 ] && exit 0

echo "== unit tests under ASan and UBSan" >&2
# -O1 keeps the sanitized build quick to compile and its reports readable.
cmake -S . -B build-asan -G Ninja -DVENTOR_SANITIZE=ON -DVENTOR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz smoke run" >&2
scripts/fuzz.sh --seconds "${VENTOR_FUZZ_SECONDS:-15}" --jobs "$jobs"
