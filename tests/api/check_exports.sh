#!/usr/bin/env bash
# Checks that the shared library exports exactly the functions the public
# headers declare: every declared name is a defined function symbol, and no
# other function of the library's namespaces (internal operations) leaks.
set -euo pipefail
lib=$1
headers=$2

declared=$(sed -n 's/^AVL_API[^(]*AVL_CALL \**\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$headers"/*.h | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" || $2 == "W" { print $3 }' | sort -u)

[ -n "$declared" ] || { echo "no declarations found in $headers"; exit 1; }
status=0
missing=$(comm -23 <(echo "$declared") <(echo "$exported"))
if [ -n "$missing" ]; then
    echo "declared but not exported:"; echo "$missing" | sed 's/^/  /'; status=1
fi
extra=$(comm -13 <(echo "$declared") <(echo "$exported") | grep -v -E '^(_init|_fini)$' || true)
if [ -n "$extra" ]; then
    echo "exported but not declared:"; echo "$extra" | sed 's/^/  /'; status=1
fi
[ $status -eq 0 ] && echo "$(echo "$declared" | wc -l) functions declared, all exported, nothing else"
exit $status
