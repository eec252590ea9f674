#!/usr/bin/env bash
# Runs a Python test script with the first python3 that can import MODULE:
# Debian's /usr/bin/python3 first (which has python3-matplotlib), then the
# python3 on PATH.
#   python.sh MODULE SCRIPT ARGS...
set -euo pipefail
module=$1
shift
for python in /usr/bin/python3 python3; do
  if command -v "$python" >/dev/null && "$python" -c "import $module" 2>/dev/null; then
    exec "$python" "$@"
  fi
done
echo "no python3 that imports $module (sudo tools/install-legs.sh tests installs python3-matplotlib)" >&2
exit 1
