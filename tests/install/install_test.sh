#!/usr/bin/env bash
# Installs a build into a scratch prefix, moves it, and builds the programs
# of CONSUMER_DIR against it outside the source tree (consumers.sh says how
# and what CTest passes in the environment).
#   install_test.sh BUILD_DIR CONSUMER_DIR
set -euo pipefail
build=$1 consumer=$2
test_name="install test"
# shellcheck source=consumers.sh
source "$(dirname "$0")/consumers.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Moved after the install, so whatever the packages find must come from
# their own place.
quiet "$CMAKE" --install "$build" --prefix "$work/installed"
prefix=$work/prefix
mv "$work/installed" "$prefix"
check_installed "$prefix"
check_avlsh "$prefix"
check_consumers "$prefix" "$consumer"
echo "install test: installed, found by find_package and pkg-config, consumers ran"
