#!/usr/bin/env bash
# Checks the layering of includes, installs what is missing, then builds
# and runs the whole test suite: the normal build, its installation and
# Debian package (scripts/check-install.sh), every fuzz target for a short
# while (FUZZ_SECONDS each, default 20), and the suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-layers.sh
scripts/install-deps.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

run_suite() {
  echo "== $1 build"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  echo "== $1 tests"
  ctest --preset "$1"
}

run_suite default
echo "== installation and package"
scripts/check-install.sh build/default
echo "== fuzz targets"
scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
run_suite asan
