#!/usr/bin/env bash
# Builds the Debian package of shopdesk into build/package/ (or
# $SHOPDESK_BUILD_DIR/package) and prints the package's path.
# Install it with: sudo apt install ./build/package/shopdesk_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SHOPDESK_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target shopdesk linkconf shopdesk-setup
rm -f "$build"/package/shopdesk_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
ls "$build"/package/shopdesk_*.deb
