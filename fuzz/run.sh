#!/usr/bin/env bash
# Builds the fuzz targets and runs every one of them for the given number of
# seconds (default 60), all at once, each on a scratch corpus seeded from
# fuzz/corpus/<target>/ after its kept regressions (fuzz/regressions/<target>/)
# have passed.  Fails on any crash, abort, leak or timeout; findings are
# written to build/fuzz/findings/<target>/.  Prints each target's final stats.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${AVLPATH_FUZZ_BUILD:-$root/build/fuzz}
"$root/fuzz/build.sh" >/dev/null

failed=0
names=() pids=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  binary=$out/$name
  corpus=$out/corpus/$name findings=$out/findings/$name
  mkdir -p "$corpus" "$findings"
  if [ -d "$root/fuzz/corpus/$name" ]; then cp "$root/fuzz/corpus/$name"/* "$corpus"/; fi
  if compgen -G "$root/fuzz/regressions/$name/*" >/dev/null; then
    if ! "$binary" "$root/fuzz/regressions/$name"/* >"$out/$name.regressions.log" 2>&1; then
      echo "$name: a kept regression fails again (see $out/$name.regressions.log)"
      failed=1
      continue
    fi
  fi
  # The C++ target reaches tens of thousands of features (every instance of
  # the header-only tree is instrumented), and the entropic schedule's
  # bookkeeping of them costs more than the runs themselves.
  schedule=()
  if [ "$name" = cxx_tree_fuzz ]; then schedule=(-entropic=0); fi
  "$binary" -max_total_time="$seconds" -timeout=10 -max_len=2048 -rss_limit_mb=4096 "${schedule[@]}" \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"$out/$name.log" 2>&1 &
  names+=("$name") pids+=("$!")
done

for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$out/$name.log" | tail -n 1)"
  else
    echo "$name: FAILED, input in $out/findings/$name/, log $out/$name.log:"
    grep -E 'ERROR|fuzz target:|SUMMARY|Test unit written' "$out/$name.log" | head -n 8
    failed=1
  fi
done
exit "$failed"
