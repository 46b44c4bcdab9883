#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run shopdesk.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ccache ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev libgl1-mesa-dev qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev  # the reports' charts (the -dev packages bring the runtime libraries; Charts needs OpenGL's cmake files)
  libsodium-dev libicu-dev libxlsxwriter-dev libpq-dev libsqlite3-dev
  dpkg-dev postgresql-client
  postgresql postgresql-contrib
  fonts-noto-cjk sqlite3 xvfb xauth
  libzip-dev libreoffice-calc-nogui libzint-dev
  unzip  # tests read exported spreadsheets back
  zbar-tools poppler-utils  # tests decode printed bar codes and read PDFs back
)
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
