#!/usr/bin/env bash
# Fails on any #include of a project header that goes up the layers, or
# sideways between folders that may not call each other. Each folder may
# include its own headers and those of the folders listed after it; the
# lists are the layers of docs/architecture.md, bottom up:
#
#   platform < text < drivers < store < expr < views < report, sheet
#            < ui < framework < app, tools
#
# (store implements a driver, so it sits just above drivers; report and
# sheet are peers, as are app and tools.) tests/ and bench/ may include
# anything.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A may_include=(
  [platform]=""
  [text]="platform"
  [drivers]="platform text"
  [store]="platform text drivers"
  [expr]="platform text drivers store"
  [views]="platform text drivers store expr"
  [report]="platform text drivers store expr views"
  [sheet]="platform text drivers store expr views"
  [ui]="platform text drivers store expr views report sheet"
  [framework]="platform text drivers store expr views report sheet ui"
  [app]="platform text drivers store expr views report sheet ui framework"
  [tools]="platform text drivers store expr views report sheet ui framework"
)

status=0
for layer in "${!may_include[@]}"; do
  [[ -d $layer ]] || continue
  allowed=" $layer ${may_include[$layer]} "
  # file:line:#include "folder/...": one line per project include.
  while IFS= read -r hit; do
    target=${hit#*#include \"}
    target=${target%%/*}
    # Only includes of the layered folders are checked.
    [[ -v may_include[$target] ]] || continue
    if [[ $allowed != *" $target "* ]]; then
      echo "layer check: $layer/ may not include $target/: ${hit%%#include*}${hit#*:*:}" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$layer" \
             --include='*.h' --include='*.cpp' | sed -E 's/#[[:space:]]*include[[:space:]]*"/#include "/')
done

if [[ $status -eq 0 ]]; then echo "layer check: every include stays within its layer or below"; fi
exit $status
