#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# the normal build, and under AddressSanitizer + UndefinedBehaviorSanitizer;
# then runs every fuzz target for a short while (FUZZ_SECONDS each, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done
echo "== fuzz targets"
scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
