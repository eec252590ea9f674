#!/bin/bash
# The benchmark built and run four ways, GCC and clang at -O2 and -O3 (the
# bench-* presets: the library and the bench both with those flags), one
# table per setting of each avlpath row against the fastest peer
# (bench/ratios.py).  Each build is made once in build/bench-<setting>/
# and rebuilt only where sources changed; every run is pinned to one core.
#
#   bench/four_ways.sh [-c core] [-r repetitions] [-m min_time] [-s settings] [-b] [rows]
#
# rows is a Google Benchmark filter or one of the sets below (default
# insertion); -s takes a list such as "gcc-O2 clang-O2"; -b builds only.
# Each setting's JSON stays in build/bench-<setting>/four_ways.<pid>.json
# (one name a run, so that runs side by side keep theirs), and the tables
# go to standard output.
set -euo pipefail

cd "$(dirname "$0")/.."
core=3
repetitions=5
min_time=0.2
settings="gcc-O2 gcc-O3 clang-O2 clang-O3"
build_only=0
while getopts "c:r:m:s:b" opt; do
  case $opt in
    c) core=$OPTARG ;;
    r) repetitions=$OPTARG ;;
    m) min_time=$OPTARG ;;
    s) settings=$OPTARG ;;
    b) build_only=1 ;;
    *) sed -n '2,15p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
rows=${1:-insertion}

case $rows in
  insertion) filter='^insert(_fenced)?/random/' ;;
  targets) filter='^(insert(_fenced)?|search|erase|walk)/(random|ascending)/[0-9]+/(avlpath|avlpath_stock|avlpath_cxx|boost_avl_multiset|boost_rb_multiset|std_multiset)$' ;;
  core) filter='^(insert|insert_fenced|search|erase|walk)/' ;;
  ranges) filter='^range/' ;;
  summaries) filter='^(find|select|rank|rank_of_record|count|overlap|vs_find|vs_find_of_record|vs_plain|vs_pbds)/' ;;
  bulk) filter='^(load|build|merge|intersect|subtract)/' ;;
  ends) filter='^ends/' ;;
  all) filter='.' ;;
  *) filter=$rows ;;
esac

for setting in $settings; do
  if [ ! -f "build/bench-$setting/CMakeCache.txt" ]; then
    nice -n 10 cmake --preset "bench-$setting" > /dev/null
  fi
  nice -n 10 cmake --build --preset "bench-$setting" > /dev/null
done
[ "$build_only" = 1 ] && exit 0

echo "# avlpath_bench four ways: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- include avl list diag platform bench || echo ' with changes')"
echo
echo "- CPU: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), pinned with taskset -c $core"
echo "- Load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "- $(gcc --version | head -n 1); $(clang --version | head -n 1)"
echo "- Rows: $filter; $repetitions repetitions of at least $min_time s, interleaved at random"
echo
started=$SECONDS
for setting in $settings; do
  out="build/bench-$setting/four_ways.$$.json"
  taskset -c "$core" "build/bench-$setting/bench/avlpath_bench" \
    --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_out="$out" --benchmark_out_format=json > /dev/null 2> "${out%.json}.log"
  python3 bench/ratios.py --title "${setting%-*} -${setting#*-} (library and bench)" "$out"
done
echo "- Load at the end: $(cut -d' ' -f1-3 /proc/loadavg); run time $((SECONDS - started)) s"
