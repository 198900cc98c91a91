#!/usr/bin/env bash
# Builds everything and runs the game host against a virtual left and right Joy-Con,
# preloaded in front of the system's hidapi, on a short timed script.
#   scripts/run.sh [script.vjc]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/default"
script=${1:-"$root/Tools/VirtualJoycon/Scripts/demo.vjc"}
bash "$root/scripts/build.sh" "$dir"
# The console: a boop after the Joy-Cons are set up, then quit once the script has played.
{ sleep 4; echo "SendBoop"; sleep 5; echo "quit"; } |
  LD_PRELOAD="$dir/lib/libVirtualJoyconPreload.so" KESTROVA_VIRTUAL_JOYCONS="$script" "$dir/bin/Kestrova"
