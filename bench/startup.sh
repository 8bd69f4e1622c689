#!/usr/bin/env bash
# Start-up time of the native entry point: `vantrel version` must not start
# Node, a browser or the network. Needs hyperfine (scripts/setup installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
hyperfine -N --warmup 20 --runs 300 'build/vantrel version'
