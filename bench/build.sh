#!/usr/bin/env bash
# What a build costs without ccache: a clean build of the given targets
# (default: all), once without and once with precompiled headers, then in
# each tree the rebuild after touching each header named by HEADERS
# (default: support/log.h support/printing_log.h). Both trees are built
# from this checkout one after the other in one run, on the same cores;
# prints the times and the ratio of the precompiled-header tree to the
# other.
# Usage: bench/build.sh [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
targets=("${@:-all}")
headers=(${HEADERS:-support/log.h support/printing_log.h})
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Builds the targets in tree $1: "<seconds> <objects compiled>".
build() {
  local start=$SECONDS
  cmake --build "$1" -j "$(nproc)" --target "${targets[@]}" >"$scratch/output"
  echo "$((SECONDS - start)) $(grep -c 'Building CXX' "$scratch/output" || true)"
}

declare -A clean rebuild objects
for kind in no_pch pch; do
  pch_off=$([ "$kind" = no_pch ] && echo ON || echo OFF)
  cmake -S . -B "$scratch/$kind" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_CCACHE=OFF \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS="$pch_off" >/dev/null
  read -r clean[$kind] objects[$kind] < <(build "$scratch/$kind")
  for header in "${headers[@]}"; do
    touch "$header"
    read -r rebuild[$kind,$header] objects[$kind,$header] < <(build "$scratch/$kind")
  done
done

printf 'clean build of %s (%s objects): %ss without precompiled headers, %ss with (ratio %s)\n' \
  "${targets[*]}" "${objects[no_pch]}" "${clean[no_pch]}" "${clean[pch]}" \
  "$(python3 -c "print(f'{${clean[pch]} / max(${clean[no_pch]}, 1):.2f}')")"
for header in "${headers[@]}"; do
  printf 'after touching %s: %s objects; %ss without, %ss with precompiled headers\n' \
    "$header" "${objects[no_pch,$header]}" "${rebuild[no_pch,$header]}" "${rebuild[pch,$header]}"
done
