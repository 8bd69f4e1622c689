#!/usr/bin/env bash
# Start-up time of the native entry point: `vantrel version` must not start
# Node, a browser or the network. Prints its mean time as a ratio to a C++
# hello world built here with the same compiler, both measured in one run.
# Needs hyperfine (scripts/setup installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '#include <iostream>\nint main() { std::cout << "hello\\n"; }\n' >"$scratch/hello.cpp"
clang++ -O2 -o "$scratch/hello" "$scratch/hello.cpp"
hyperfine -N --warmup 20 --runs 300 --export-json "$scratch/times.json" \
  "$scratch/hello" 'build/vantrel version'
python3 - "$scratch/times.json" <<'PY'
import json, sys
hello, vantrel = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
print(f"vantrel version / hello world: {vantrel / hello:.2f} ({vantrel * 1e3:.1f} ms / {hello * 1e3:.1f} ms)")
PY
