#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and run shopdesk;
# with --test also what only the tests need (the test command passes it).
set -euo pipefail
# Building and running: compilers, Qt and the libraries the programs link,
# the fonts receipts print with, pg_dump for network-mode backups.
packages=(
  build-essential cmake pkg-config ccache ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev libgl1-mesa-dev qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev  # the reports' charts (the -dev packages bring the runtime libraries; Charts needs OpenGL's cmake files)
  libsodium-dev libicu-dev libxlsxwriter-dev libpq-dev libsqlite3-dev
  libzip-dev libzint-dev
  dpkg-dev postgresql-client
  fonts-noto-cjk
)
# Tests only: a throwaway PostgreSQL server, tools that read the program's
# output back, a virtual screen for looking at windows.
test_packages=(
  postgresql postgresql-contrib
  sqlite3 xvfb xauth
  unzip  # tests read exported spreadsheets back
  zbar-tools poppler-utils  # tests decode printed bar codes and read PDFs back
)
if [ "${1:-}" = "--test" ]; then
  packages+=("${test_packages[@]}")
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--test]" >&2
  exit 2
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
