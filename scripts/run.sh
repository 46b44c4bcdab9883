#!/usr/bin/env bash
# The run command: installs what is missing, builds, sets up the demo shop and starts shopdesk.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
demo="$("$root/scripts/demo.sh")"
cd "$demo"
exec ./shopdesk
