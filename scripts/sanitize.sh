#!/usr/bin/env bash
# Builds the programs and the test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (or $SHOPDESK_ASAN_DIR) and runs
# the suite there; extra arguments go to ctest (e.g. -R test_report, -LE pg).
# --build-only as the first argument stops after the build.
# The PostgreSQL half of the suite needs a test server in the environment:
#   eval "$(bash scripts/pg-test-server.sh start /tmp/pg-asan)"
# Slow (a build of its own at -O1, tests a few times slower): run on demand,
# not in CI. SHOPDESK_JOBS sets the build's parallel jobs (default 2).
# Any report stops the test that made it (-fno-sanitize-recover) with its
# stack. Leak checking is off: Qt, fontconfig and the database drivers keep
# their caches to the end of the process and would bury anything else.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SHOPDESK_ASAN_DIR:-$root/build-asan}"
flags="-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_CXX_FLAGS_DEBUG= \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# The programs the tests start and every test executable (no benchmarks).
mapfile -t targets < <(ninja -C "$build" -t targets all | grep CXX_EXECUTABLE_LINKER | cut -d: -f1 | grep -E '^(bin|tests)/')
cmake --build "$build" -j"${SHOPDESK_JOBS:-2}" --target "${targets[@]}"
[ "${1:-}" = --build-only ] && exit 0
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
ctest --test-dir "$build" --output-on-failure "$@"
