#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with.
# Quick when everything is already present: apt is only called for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache clang-format
  qt6-base-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev qt6-charts-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools
  libxcb1-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  libxlsxwriter-dev libfreexl-dev libzint-dev libsodium-dev libzip-dev libsqlite3-dev libpq-dev libicu-dev sqlite3
  libgtest-dev libgmock-dev
  fonts-noto-cjk
  postgresql openssl
  xvfb xauth poppler-utils libzbar-dev
  qt6-httpserver-dev libssl-dev libzxing-dev chromium
  dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
