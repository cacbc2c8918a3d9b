#!/usr/bin/env bash
# lintian.sh <packages folder>: Debian's package checker finds no error and
# no warning in any package the build made (its overrides, if any, are each
# explained in the package's override file). Exits 77 (skipped) when
# lintian is not installed: scripts/install-deps.sh installs it.
set -euo pipefail
packages=$1
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed (scripts/install-deps.sh installs it)"; exit 77; }
found=0
for deb in "$packages"/*.deb; do
  [ -e "$deb" ] || { echo "FAIL: no package in $packages" >&2; exit 1; }
  found=1
  # Errors and warnings only; lintian's exit code covers errors alone.
  report=$(lintian --tag-display-limit 0 --fail-on error,warning "$deb" 2>&1) || {
    echo "FAIL: lintian on $(basename "$deb"):" >&2
    grep -v 'running with root privileges' <<<"$report" >&2
    exit 1
  }
  echo "$(basename "$deb"): lintian finds no error or warning"
done
[ "$found" = 1 ]
