#!/usr/bin/env bash
# The test command: installs what is missing, builds, sets up a demo
# installation, starts a throwaway PostgreSQL server and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SHOPDESK_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh" --test
"$root/scripts/build.sh"
"$root/scripts/demo.sh" --refresh >/dev/null

pgdir="$(mktemp -d /tmp/shopdesk-pg.XXXXXX)"
trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
eval "$("$root/scripts/pg-test-server.sh" start "$pgdir")"

cd "$build"
ctest --output-on-failure -j2 "$@"
