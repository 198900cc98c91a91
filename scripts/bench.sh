#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers (build/bench), and runs them; the program
# ends with a table of ratios, each taken within this one run.
#   scripts/bench.sh [benchmark options...]     e.g. --benchmark_filter=queue
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/bench"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_SANITIZE= >/dev/null
cmake --build "$dir" -j "$(nproc)" --target KestrovaBenchmarks
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
"$dir/bin/KestrovaBenchmarks" "$@"
