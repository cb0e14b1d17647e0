#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Runs unattended as root (or through sudo); installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.2-dev libluabind-dev
  libboost-dev libboost-thread-dev libboost-system-dev libboost-filesystem-dev
  libtinyxml-dev librapidxml-dev
  zlib1g-dev libminizip-dev libpng-dev libjpeg62-turbo-dev
  libogg-dev libvorbis-dev libtheora-dev libopenal-dev libopenal1
  libsdl2-dev libx11-dev libxtst-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core sox libsox-fmt-base locales python3
  xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# A comma-decimal locale, so the tests can show that numbers never follow it.
ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not make the de_DE.UTF-8 locale" >&2
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_test_locale
