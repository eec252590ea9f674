#!/usr/bin/env bash
# Checks the Windows DLL: its export table names exactly the functions the
# public headers declare, under their plain names (cdecl: no leading _, no
# @N), and it imports from the system's KERNEL32, msvcrt and USER32 only, so
# no runtime DLL has to travel with it.
#   check_dll_exports.sh OBJDUMP DLL HEADER_DIR
set -euo pipefail
objdump=$1
dll=$2
headers=$3

declared=$(sed -n 's/^AVL_API[^(]*AVL_CALL \**\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$headers"/*.h | sort -u)
[ -n "$declared" ] || { echo "no declarations found in $headers"; exit 1; }
dump=$("$objdump" -p "$dll")
# The name pointer table: lines "[ n] +base[ord] Name" after its heading.
exported=$(echo "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] *\(+base\[ *[0-9]*\] *[0-9a-f]* \)\{0,1\}\([^ ]*\)$/\2/p' | sort -u)
imports=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)

status=0
[ -n "$exported" ] || { echo "no export table in $dll"; exit 1; }
missing=$(comm -23 <(echo "$declared") <(echo "$exported"))
if [ -n "$missing" ]; then
    echo "declared but not exported:"; echo "$missing" | sed 's/^/  /'; status=1
fi
extra=$(comm -13 <(echo "$declared") <(echo "$exported"))
if [ -n "$extra" ]; then
    echo "exported but not declared:"; echo "$extra" | sed 's/^/  /'; status=1
fi
foreign=$(echo "$imports" | grep -v -i -x -E 'KERNEL32\.dll|msvcrt\.dll|USER32\.dll' || true)
if [ -n "$foreign" ]; then
    echo "imports from DLLs that are not the system's:"; echo "$foreign" | sed 's/^/  /'; status=1
fi
echo "$imports" | grep -q -i -x 'USER32\.dll' || { echo "USER32.dll not imported: no message box"; status=1; }
if [ $status -eq 0 ]; then
    echo "$(echo "$declared" | wc -l) functions declared, all exported under their plain names, nothing else"
    echo "imports: $(echo $imports)"
fi
exit $status
