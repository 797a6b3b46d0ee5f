#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and fuzzes each for SECONDS (default 60), all at once, each on a fresh copy of its
# seed corpus and regression inputs, so the corpus in the tree never grows by itself.
#   scripts/fuzz.sh [SECONDS] [TARGET...]        targets: linefile story play (default: all)
# Environment: QUAZZLE_FUZZ_BUILD_DIR (another build directory), QUAZZLE_FUZZ_FLAGS (more
# libFuzzer flags, e.g. "-fork=2 -ignore_crashes=1" to go on after a finding).
# Exits 1 when any run left a finding (crash, leak, timeout, out of memory).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUAZZLE_FUZZ_BUILD_DIR:-$root/build/fuzz}"
all_targets=(linefile story play)

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [SECONDS] [TARGET...]   (targets: ${all_targets[*]})" >&2
    exit 2
fi
shift || true
targets=("$@")
[ "${#targets[@]}" -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
    [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "fuzz: no target $t" >&2; exit 2; }
done

# The build set, then clang and its runtime libraries (libFuzzer, the sanitizers).
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/install-deps.sh" clang libclang-rt-14-dev

# Debug keeps the program's assertions; -O1 keeps the runs fast enough to matter. The library is
# built with coverage instrumentation (fuzzer-no-link); only the targets link libFuzzer itself.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUAZZLE_SANITIZE=ON -DQUAZZLE_FUZZ=ON \
    -DQUAZZLE_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

runs="$build/runs"
# Longest input each target is given. The seeds at the limits (32768 lines, a story over 32758
# bytes) are cut to this here: the replay test runs them whole, and fuzzing near those sizes
# would spend the time on a few slow inputs.
declare -A max_len=([linefile]=4096 [story]=8192 [play]=8192)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=()
for t in "${targets[@]}"; do
    dir="$runs/$t"
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/findings"
    cp -rp "$root/fuzz/corpus/$t/." "$dir/corpus/"
    find "$root/fuzz/regressions/$t" -maxdepth 1 -type f ! -name '.*' ! -name 'README*' \
        -exec cp -p {} "$dir/corpus/" \;
    dict=()
    [ -f "$root/fuzz/$t.dict" ] && dict=("-dict=$root/fuzz/$t.dict")
    # shellcheck disable=SC2086 # the extra flags are words on purpose
    (cd "$dir" && exec "$build/fuzz/fuzz_$t" "$dir/corpus" "${dict[@]}" \
        -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=2048 \
        -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
        ${QUAZZLE_FUZZ_FLAGS:-} >"$dir/log" 2>&1) &
    pids+=($!)
    echo "fuzz: $t running for ${seconds}s, log $dir/log"
done

status=()
for i in "${!targets[@]}"; do
    s=0
    wait "${pids[$i]}" || s=$?
    status+=("$s")
done

rc=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    dir="$runs/$t"
    last="$(grep -aE '^#[0-9]+' "$dir/log" | tail -n 1 || true)"
    execs="$(grep -a 'stat::number_of_executed_units' "$dir/log" | tail -n 1 | awk '{print $2}' || true)"
    findings="$(find "$dir/findings" -type f | wc -l)"
    echo "fuzz: $t: ${execs:-?} inputs run; last status: ${last:-none}"
    if [ "$findings" -gt 0 ]; then
        rc=1
        echo "fuzz: $t: $findings finding(s) in $dir/findings:"
        find "$dir/findings" -type f -printf '  %f\n'
    elif [ "${status[$i]}" -ne 0 ]; then
        rc=1
        echo "fuzz: $t: ended with status ${status[$i]} and no finding; see $dir/log"
    fi
done
echo "fuzz: findings folder: $runs/<target>/findings"
exit "$rc"
