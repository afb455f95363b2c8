#!/usr/bin/env bash
# Installs the Debian packages Votescape builds, runs and tests with; skips what is there.
# Sourced by run.sh and test.sh.

VOTESCAPE_PACKAGES=(
  build-essential cmake pkg-config
  libogre-1.12-dev libexpat1-dev libcurl4-openssl-dev libx11-dev libxft-dev libxfixes-dev libxrandr-dev libcsv-dev
  libutf8proc-dev nlohmann-json3-dev systemd
  libgl1-mesa-dri fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils x11-xserver-utils imagemagick python3 curl strace openssl
  xscreensaver xscreensaver-gl dpkg-dev lintian
)

# The Windows build (scripts/windows.sh): MinGW-w64 with its zlib, Wine to run and test the
# result, the sources of GoogleTest, zip for the folder, NSIS for the installer and
# osslsigncode (with openssl) to sign them.
VOTESCAPE_WINDOWS_PACKAGES=(
  cmake g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine64 googletest fonts-dejavu-core zip xvfb imagemagick xdotool nsis osslsigncode openssl
)

# votescape_install_packages [package...]: the given packages, else VOTESCAPE_PACKAGES.
votescape_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${VOTESCAPE_PACKAGES[@]}")
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root to install: ${missing[*]}" >&2; return 1; }
    sudo=sudo
  fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# The ordinary user the XScreenSaver test runs the daemon as (it refuses to run display modes
# as root). Root only; elsewhere that test is skipped.
VOTESCAPE_TEST_USER=votescape-e2e
votescape_test_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  id "$VOTESCAPE_TEST_USER" >/dev/null 2>&1 && return 0
  useradd --system --create-home --home-dir "/var/lib/$VOTESCAPE_TEST_USER" --shell /usr/sbin/nologin \
    "$VOTESCAPE_TEST_USER"
}
