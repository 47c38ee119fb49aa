#!/usr/bin/env bash
# Installs what is needed, builds Ventor and runs every test: the unit tests (built with
# warnings as errors), the tests of code that runs on several threads built with
# ThreadSanitizer, the same unit tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target. Any sanitizer report or
# fuzz finding fails the run.
#
# VENTOR_TEST_QUICK=1 runs the ordinary tests only; VENTOR_FUZZ_SECONDS sets the fuzz smoke
# run's time per target (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=$(nproc)

echo "== unit tests" >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENTOR_WERROR=ON -DVENTOR_TESTS=ON \
  -DVENTOR_BENCH=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"
[ "${VENTOR_TEST_QUICK:-0}" = 1 ] && exit 0

echo "== threaded tests under ThreadSanitizer" >&2
# Only what runs on threads of its own: the PDF writer's page workers, the prepared report and
# the picture store they read, the tables that store rows while more are read. -O1 as for the
# other sanitizers.
cmake -S . -B build-tsan -G Ninja -DVENTOR_TSAN=ON -DVENTOR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-tsan --target report_output_test report_pages_test db_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 QT_QPA_PLATFORM=offscreen \
  build-tsan/tests/report/report_output_test --gtest_filter='PdfThreads.*:PdfOutput.*:PdfProtection.*'
TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen \
  build-tsan/tests/report/report_pages_test --gtest_filter='PreparedReportThreads.*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/db/db_tests --gtest_filter='TableTest.*'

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
