#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
#   scripts/test.sh [build-dir] [sanitizers]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build/default"}
bash "$root/scripts/build.sh" "$dir" "${2:-}"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
