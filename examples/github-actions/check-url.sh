#!/usr/bin/env bash
# One CI job's site check: runs `vantrel sc` on one URL with the JUnit and
# SARIF result files and the gates, and leaves everything the job uploads in
# one folder:
#   <out>/runs/          vantrel's data folder, with the run folder
#   <out>/junit.xml      the executed tests
#   <out>/results.sarif  the reviewed issues
# It exits with vantrel's exit code: 0 passed, 1 a gate failed, 2 usage or
# setup error, 3 the check failed, 4 unexpected error.
#
#   bash examples/github-actions/check-url.sh <url> <out folder> [vantrel options...]
#
# VANTREL                       the program (default: build/vantrel of this checkout)
# VANTREL_FAIL_ON_PRIORITY      fail on reviewed issues of this priority or more,
#                               1-10 (default 8; empty: no priority gate)
# VANTREL_FAIL_ON_TEST_FAILURE  1 (default): fail when an executed test failed; 0: never
# VANTREL_BROWSER_EXECUTABLE    the browser (default: /usr/bin/chromium when installed;
#                               empty: vantrel's own choice)
set -euo pipefail

if [ "$#" -lt 2 ]; then
  echo "usage: $0 <url> <out folder> [vantrel options...]" >&2
  exit 2
fi
url="$1"
out="$2"
shift 2

checkout="$(cd "$(dirname "$0")/../.." && pwd)"
vantrel="${VANTREL:-$checkout/build/vantrel}"
mkdir -p "$out"

args=(sc "$url" --headless --data-dir "$out/runs"
  --junit "$out/junit.xml" --sarif "$out/results.sarif")
priority="${VANTREL_FAIL_ON_PRIORITY-8}"
if [ -n "$priority" ]; then args+=(--fail-on-priority "$priority"); fi
if [ "${VANTREL_FAIL_ON_TEST_FAILURE:-1}" = 1 ]; then args+=(--fail-on-test-failure); fi
default_browser=""
if [ -x /usr/bin/chromium ]; then default_browser=/usr/bin/chromium; fi
browser="${VANTREL_BROWSER_EXECUTABLE-$default_browser}"
if [ -n "$browser" ]; then args+=(--browser-executable "$browser"); fi

exec "$vantrel" "${args[@]}" "$@"
