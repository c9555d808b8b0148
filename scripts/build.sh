#!/usr/bin/env bash
# Configures and builds Yardwork into build/ (shared by scripts/play and scripts/test).
set -euo pipefail
YW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
YW_BUILD="${YW_BUILD:-$YW_ROOT/build}"

yw_build() {
  cmake -S "$YW_ROOT" -B "$YW_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  ninja -C "$YW_BUILD"
}
