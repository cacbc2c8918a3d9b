#!/usr/bin/env bash
# fuzz.sh [seconds [target...]]: builds the fuzz targets (fuzz/) with clang in
# build-fuzz and runs every one of them, or those named, for the given time
# (60 s when not given), all at once, each niced. Each starts from a fresh
# copy of its seed corpus in a temporary folder, thrown away after, so the
# repository's corpus only grows by hand. Fails when any target finds a
# crash, a leak, a sanitizer report, a hang or an allocation over the limit;
# the input that caused it is kept in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$root/build-fuzz"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_WITH_FUZZ=ON \
  -DPM_WITH_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz -j"$(nproc)"

# "name dictionary-file", a line each (fuzz/CMakeLists.txt).
mapfile -t targets <"$build/fuzz/targets"
if (($#)); then
  chosen=()
  for name in "$@"; do
    match=$(printf '%s\n' "${targets[@]}" | grep "^$name ") || { echo "no fuzz target $name" >&2; exit 2; }
    chosen+=("$match")
  done
  targets=("${chosen[@]}")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$findings"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for entry in "${targets[@]}"; do
  read -r target dict <<<"$entry"
  mkdir -p "$work/$target/corpus"
  cp "$root/fuzz/corpus/$target/"* "$work/$target/corpus/"
  # -timeout: an input that runs this long is a hang; -rss_limit_mb: a
  # length field that makes a reader reserve this much is a finding.
  (cd "$work/$target" && exec nice "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -dict="$dict" -artifact_prefix="$findings/$target-" -print_final_stats=1 corpus \
    >"$work/$target/log" 2>&1) &
  pids+=($!)
done

failed=0
printf '%-16s %12s %8s %8s %8s\n' target executions corpus bytes seconds
for i in "${!targets[@]}"; do
  read -r target _ <<<"${targets[$i]}"
  log="$work/$target/log"
  if ! wait "${pids[$i]}"; then
    failed=1
    cp "$log" "$findings/$target.log"
    echo "fuzz_$target FAILED; its log ends (all of it: $findings/$target.log):" >&2
    tail -n 40 "$log" >&2
    ls "$findings/$target-"* 2>/dev/null | sed 's/^/  reproducer: /' >&2 || true
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  files=$(find "$work/$target/corpus" -type f | wc -l)
  bytes=$(find "$work/$target/corpus" -type f -exec cat {} + | wc -c)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  printf '%-16s %12s %8s %8s %8s\n' "$target" "$runs" "$files" "$bytes" "$time"
done
exit "$failed"
