#!/usr/bin/env bash
# Installs the Debian packages Yardwork needs to build, test and play.
# Sourced by scripts/play and scripts/test. As root it runs apt-get; otherwise
# it prints the exact command to run and stops.
set -euo pipefail

YW_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libbullet-dev librecast-dev
  libsdl2-dev libgl-dev libegl-dev
  libimgui-dev libglm-dev libstb-dev nlohmann-json3-dev libsqlite3-dev
  fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev
  default-jdk-headless
  clang libclang-rt-dev
  xvfb xauth
)

yw_missing_packages() {
  local missing=()
  for p in "${YW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

yw_install_deps() {
  local missing
  missing=$(yw_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Yardwork needs these Debian packages. Install them with:"
    echo "  sudo apt-get install -y $missing"
    exit 1
  fi
}
