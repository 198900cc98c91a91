#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# replays every kept regression input, then runs each target for a fixed number of executions over
# its corpus. Any finding fails the script; its input is left in build/fuzz/artifacts/<target>/.
#   scripts/fuzz.sh [runs]        default 200000 executions per target; 10000000 is the long run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-200000}
dir="$root/build/fuzz"

bash "$root/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_FUZZ=ON -DKESTROVA_SANITIZE=address,undefined >/dev/null
cmake --build "$dir" -j "$(nproc)" --target FuzzTargets

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# Longest input per target: sequences of player steps need fewer bytes than a whole set-up.
declare -A max_len=([FuzzReportParser]=1024 [FuzzJoyconSetup]=4096 [FuzzRumblePlayer]=1024)

for target in FuzzReportParser FuzzJoyconSetup FuzzRumblePlayer; do
  bin="$dir/bin/$target"
  regressions="$root/Fuzz/Regressions/$target"
  artifacts="$dir/artifacts/$target"
  work="$dir/corpus/$target"
  mkdir -p "$artifacts" "$work"

  if compgen -G "$regressions/*" >/dev/null; then
    echo "== $target: replaying $(ls "$regressions" | wc -l) regression inputs"
    "$bin" -artifact_prefix="$artifacts/" "$regressions"/* 2>"$artifacts/regressions.log" \
      || { cat "$artifacts/regressions.log"; echo "$target: a regression input fails" >&2; exit 1; }
  fi

  # New inputs go to the build folder's working corpus; the repository's corpus is only read.
  echo "== $target: $runs runs"
  "$bin" -runs="$runs" -max_len="${max_len[$target]}" -timeout=30 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "$root/Fuzz/Corpus/$target" 2>"$artifacts/run.log" \
    || { tail -n 60 "$artifacts/run.log"; echo "$target: finding kept in $artifacts" >&2; exit 1; }
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$artifacts/run.log" || true
done
echo "fuzz: no findings"
