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
  libical-dev pkg-config
  # the FTP tests' own server on the loopback address (TLS through python3-openssl)
  python3-pyftpdlib python3-openssl
  # an FTP server that insists on TLS for logins and data, for the FTPS tests
  vsftpd
  # the keyring that keeps FTP passwords, and the tests' own session bus and
  # keyring (dbus-x11 brings dbus-daemon without systemd)
  libsecret-1-dev gnome-keyring libsecret-tools dbus-x11
  # fonts metric-compatible with the classic faces
  fonts-liberation2 fonts-dejavu-core fontconfig libfontconfig-dev
  # the desktop's file types, by which the launcher judges a linked file,
  # and its opener, through which the launcher opens links, help and files
  shared-mime-info xdg-utils
  # a comma-decimal locale, so tests can prove number text ignores the C locale
  locales
  # independent readers and writers that tests check our files against
  python3-olefile libgsf-bin imagemagick python3-pil poppler-utils unrtf libxml2-utils
  # the text reader of presentations
  catdoc
  # checkers of exported web pages and PNG pictures
  tidy pngcheck
  # EPS and PDF checkers
  ghostscript qpdf
  # the program under a real X server: the server, window listing and screenshots
  xvfb x11-utils
)

# Prints the packages not installed yet (one query for all: the check runs
# before every test run).
missing_packages() {
  local installed p
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
    awk '$NF == "installed" && $(NF-1) == "ok" && $(NF-2) == "install" { print $1 }' || true)
  for p in "${PACKAGES[@]}"; do
    grep -qxF "$p" <<<"$installed" || echo "$p"
  done
}

have_locale() { locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# How long to wait for another package manager (an upgrade, another set-up)
# to let go of the package lists or of dpkg before giving up.
LOCK_WAIT=${SETUP_LOCK_WAIT:-900}

# apt-get update takes the lists' lock without waiting for it (the dpkg
# lock's timeout does not cover it), so it is tried again while the lock is
# what stops it.
update_lists() {
  local waited=0 output
  while :; do
    if output=$($SUDO apt-get update -qq 2>&1); then
      [ -z "$output" ] || echo "$output"
      return 0
    fi
    if ! grep -q 'Could not get lock' <<<"$output" || [ "$waited" -ge "$LOCK_WAIT" ]; then
      echo "$output" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "setup: waiting for another package manager to finish"
    sleep 5
    waited=$((waited + 5))
  done
}

mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -gt 0 ] || ! have_locale; then
  # Set-ups started together (CI and a developer, two worktrees) take turns;
  # the later one finds the packages installed and has nothing left to do.
  exec 9>>"${TMPDIR:-/tmp}/tessivo-setup.lock"
  flock 9
  mapfile -t missing < <(missing_packages)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    update_lists
    $SUDO apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout="$LOCK_WAIT" "${missing[@]}"
  fi
  if ! have_locale; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
  exec 9>&-
fi
