#!/usr/bin/env bash
# Checks that the library keeps no global mutable state, so that handles on
# different trees can be used from different threads: no object file of it
# has a writable data section that its own code could change.  What the
# toolchain puts there does not count: the reference to the exception
# personality routine, constants the loader relocates, constructor tables.
set -euo pipefail
[ $# -gt 0 ] || { echo "no object files given"; exit 1; }
status=0
for object in "$@"; do
    writable=$(readelf -S -W "$object" | sed -n 's/^ *\[ *[0-9]*\] *//p' |
        awk '($2 == "PROGBITS" || $2 == "NOBITS") && $7 ~ /W/ && $5 !~ /^0+$/ { print $1 }' |
        grep -v -E '^(\.data(\.rel\.local)?\.DW\.ref\.__gxx_personality_v0|\.data\.rel\.ro.*|\.init_array.*|\.fini_array.*)$' ||
        true)
    if [ -n "$writable" ]; then
        echo "$object: writable data:"; echo "$writable" | sed 's/^/  /'; status=1
    fi
done
[ $status -eq 0 ] && echo "$# object files, none with writable data of its own"
exit $status
