#!/usr/bin/env bash
# Fails on any #include of a project header that goes up the layers, or
# sideways between peers. The layers of docs/architecture.md, bottom up; a
# folder may include its own headers and those of every lower layer, but not
# those of a peer in its own layer:
#
#   platform < text < drivers < store, server < expr < views < report, sheet
#            < ui < framework < app, tools
#
# (store and server each implement a driver, so they sit just above drivers.) tests/ and
# bench/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform text drivers "store server" expr views "report sheet" ui framework "app tools")

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

status=0
for folder in "${!rank[@]}"; do
  [[ -d $folder ]] || continue
  # file:line:#include "target/...": one line per project include.
  while IFS= read -r hit; do
    target=${hit#*#include \"}
    target=${target%%/*}
    # Only includes of the layered folders are checked.
    [[ -v rank[$target] && $target != "$folder" ]] || continue
    if (( rank[$target] >= rank[$folder] )); then
      echo "layer check: $folder/ may not include $target/: ${hit%%#include*}${hit#*:*:}" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$folder" \
             --include='*.h' --include='*.cpp' | sed -E 's/#[[:space:]]*include[[:space:]]*"/#include "/')
done

if [[ $status -eq 0 ]]; then echo "layer check: every include stays within its layer or below"; fi
exit $status
