#!/usr/bin/env bash
# The speedup table of parallel.hpp in one go: every row of
# avlpath_parallel_bench (merge, merge_unique, intersect, subtract and the
# build at n = 1e6 and 1e7; sequential, 1, 2, 4, 8 and all threads; the
# standard library's peers), five repetitions each, then the table of
# medians, spreads and speedups over the sequential row.  Run it with
# nothing else on the machine:
#   bench/parallel_table.sh [build folder, default build/release] [output folder] [bench flags]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-$build}
shift $(($# < 2 ? $# : 2))
bench=$build/bench/avlpath_parallel_bench
[ -x "$bench" ] || { echo "no $bench: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
mkdir -p "$out"
json=$out/parallel.json
echo "$(date -u '+%F %T') load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null
echo "done at load $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "aggregate": continue
    name = b["run_name"].split("/iterations")[0]
    rows.setdefault(name, {})[b["aggregate_name"]] = b
seq = {}
print(f"{'row':44} {'median ms':>10} {'spread':>7} {'speedup':>8} {'MB':>6}")
for name, agg in rows.items():
    med = agg["median"]["real_time"]
    cv = agg.get("cv", {}).get("real_time", 0) * 100
    group = name.rsplit("/", 1)[0]
    if name.endswith("/seq"): seq[group] = med
    speed = f"{seq[group] / med:.2f}x" if group in seq else ""
    mb = agg["median"].get("bytes", 0) / 1e6
    print(f"{name:44} {med:10.1f} {cv:6.1f}% {speed:>8} {mb:6.0f}")
PY
