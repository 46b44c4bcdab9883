#!/usr/bin/env bash
# Installs the programs into the demo folder and creates the demo shop there
# (standalone mode), unless it exists already. --refresh makes it anew.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SHOPDESK_BUILD_DIR:-$root/build}"
demo="${SHOPDESK_DEMO_DIR:-$root/demo}"
if [ "${1:-}" = "--refresh" ]; then rm -rf "$demo"; fi
cmake --install "$build" --prefix "$demo" >/dev/null
if [ ! -f "$demo/data.db" ]; then
  SHOPDESK_ADMIN_PASSWORD=admin "$demo/shopdesk-setup" --dir "$demo" --demo
fi
echo "$demo"
