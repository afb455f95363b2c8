#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: the normal build (with the
# Debian package and the real XScreenSaver daemon, run as the user votescape-e2e), the unit
# and end-to-end tests under AddressSanitizer with UndefinedBehaviorSanitizer, a short stress
# run, the threaded tests under ThreadSanitizer, and the XML fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/xvfb.sh
votescape_install_packages
votescape_test_user

jobs=$(nproc)
export VOTESCAPE_NO_DIALOGS=1
export CTEST_OUTPUT_ON_FAILURE=1
# OGRE 1.12 frees some images it allocated with malloc through delete[].
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

step() { echo; echo "=== $* ($(date +%T)) ==="; }

step "build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOTESCAPE_WINDOWS_BUILD="$PWD/build-windows" >/dev/null
cmake --build build -j"$jobs"

step "Debian package"
cpack --config build/CPackConfig.cmake -B build/packages

step "tests"
ctest --test-dir build -j"$jobs" --timeout 300 -LE wine

step "stress (short: 5 random stops, 3 X-server kills)"
scripts/stress.sh --minutes 0 --stops 5 --kills 3 --random-stops 0 --out build/stress

step "AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVOTESCAPE_SANITIZE=address -DVOTESCAPE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
step "tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ctest --test-dir build-asan -j"$jobs" --timeout 600 -L unit -LE xvfb
# The GL driver is unloaded with the engine before exit, so its own leaks can no longer be
# told apart by module name: the tests that bring the engine up run without leak checking.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir build-asan -j"$jobs" --timeout 600 -L "xvfb|e2e|render" \
  -LE system

step "ThreadSanitizer build"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVOTESCAPE_SANITIZE=thread -DVOTESCAPE_BENCH=OFF >/dev/null
# Only the tests that run threads of their own.
cmake --build build-tsan -j"$jobs" --target platform_tests platform_x11_tests postable_tests \
  data_reader_tests data_inet_tests data_loader_tests
step "threaded tests under ThreadSanitizer"
ctest --test-dir build-tsan -j"$jobs" --timeout 600 -L tsan

step "fuzz build (clang, libFuzzer)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOTESCAPE_FUZZ=ON \
  -DVOTESCAPE_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_all
step "fuzzing (bounded)"
ctest --test-dir build-fuzz/fuzz --timeout 300 -L fuzz --no-tests=error

# The native Windows saver: its dependencies come from a cache outside the tree (built the
# first time, see doc/windows.md), its unit tests and the saver itself run under Wine.
step "Windows build (MinGW-w64) with its unit tests"
scripts/windows.sh --tests
step "Windows unit tests under Wine"
votescape_with_xvfb 1024x768x24 ctest --test-dir build-windows --timeout 300 -L "^wine$"
step "Windows saver under Wine on Xvfb"
ctest --test-dir build --timeout 900 -L wine

echo
echo "All tests passed."
