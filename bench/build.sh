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

seconds() { local start=$SECONDS; "$@" >/dev/null; echo $((SECONDS - start)); }

declare -A clean rebuild steps
for kind in no_pch pch; do
  pch_off=$([ "$kind" = no_pch ] && echo ON || echo OFF)
  cmake -S . -B "$scratch/$kind" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_CCACHE=OFF \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS="$pch_off" >/dev/null
  clean[$kind]=$(seconds cmake --build "$scratch/$kind" -j "$(nproc)" --target "${targets[@]}")
  for header in "${headers[@]}"; do
    touch "$header"
    steps[$kind,$header]=$(ninja -C "$scratch/$kind" -n "${targets[@]}" | grep -c 'Building CXX' || true)
    rebuild[$kind,$header]=$(seconds cmake --build "$scratch/$kind" -j "$(nproc)" --target "${targets[@]}")
  done
done

printf 'clean build of %s: %ss without precompiled headers, %ss with (ratio %s)\n' \
  "${targets[*]}" "${clean[no_pch]}" "${clean[pch]}" \
  "$(python3 -c "print(f'{${clean[pch]} / max(${clean[no_pch]}, 1):.2f}')")"
for header in "${headers[@]}"; do
  printf 'after touching %s: %s objects; %ss without, %ss with precompiled headers\n' \
    "$header" "${steps[no_pch,$header]}" "${rebuild[no_pch,$header]}" "${rebuild[pch,$header]}"
done
