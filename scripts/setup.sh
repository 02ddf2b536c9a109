#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache lld pkg-config clang libclang-rt-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6printsupport6 qt6-multimedia-dev
  qt6-qpa-plugins libgl-dev
  # libraries the system links
  zlib1g-dev libpng-dev libtiff-dev libjpeg-dev libxml2-dev libcurl4-openssl-dev
  # fonts metric-compatible with the classic faces
  fonts-liberation2 fonts-dejavu-core fontconfig libfontconfig-dev
  # the desktop's file types, by which the launcher judges a linked file,
  # and its opener, through which the launcher opens links, help and files
  shared-mime-info xdg-utils
  # a comma-decimal locale, so tests can prove number text ignores the C locale
  locales
  # independent readers and writers that tests check our files against
  python3-olefile libgsf-bin imagemagick python3-pil poppler-utils unrtf libxml2-utils
  # EPS and PDF checkers
  ghostscript qpdf
  # the program under a real X server: the server, window listing and screenshots
  xvfb x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
