#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [build-dir] [sanitizers]   sanitizers: "" | address,undefined | thread
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build/default"}
san=${2:-}
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_SANITIZE="$san" >/dev/null
cmake --build "$dir" -j "$(nproc)"
