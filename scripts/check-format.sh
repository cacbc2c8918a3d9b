#!/usr/bin/env bash
# check-format.sh: fails, naming each file, when a C++ file of the tree is
# not as clang-format 14 writes it under the tree's .clang-format. Only the
# files git tracks count, so a build folder never does.
set -euo pipefail
cd "$(dirname "$0")/.."
off=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -P"$(nproc)" -n 16 sh -c 'for f; do clang-format-14 --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
  sort)
if [ -n "$off" ]; then
  echo "Not formatted (clang-format-14 -i FILE makes them so):" >&2
  echo "$off" | sed 's/^/  /' >&2
  exit 1
fi
echo "clang-format: every C++ file as .clang-format writes it"
