#!/usr/bin/env bash
# make fuzz: builds the libFuzzer targets with Debian's clang (address and
# undefined-behaviour checks) into build-fuzz/ and runs each for the given
# number of seconds (default 60):
#   fuzz_http_request     the MCP server's HTTP request parser
#   fuzz_jsonrpc          the MCP server core behind its key and origin checks
#   fuzz_library_snapshot the reader of a library's snapshot file (the
#                         model layer's LibrarySnapshot.cpp, compiled alone)
#   fuzz_organize_journal the readers of the cleanup protocol and journal
#   fuzz_glance_snapshot  the reader of the widget snapshot "glance.json"
#   fuzz_media_readers    every media reader on a file under a photo's, a
#                         video's or a sidecar's name, and the readers of
#                         camera marks, the phone's ratings inbox and the
#                         earlier version's settings file
# Each starts from its corpus folder (mcp/fuzz/corpus/<target>/, or
# <module>/fuzz/corpus/<target>/) and keeps what it learns in
# build-fuzz/corpus/<target>/; an input that breaks an invariant or crashes
# is written to its corpus folder as crash-…, one that takes longer than
# the target's time per input as timeout-… (commit them: the normal test
# suite replays the whole corpus) and the script fails. The media readers
# have 5 s per input (a file of at most 4096 bytes; each reader takes
# milliseconds), and an input of theirs that takes a second or more is kept
# as slow-unit-… (commit it as a seed).
#   scripts/fuzz.sh [seconds]      FUZZ_JOBS=n runs n processes per target (-fork)
#   FUZZ_TARGETS="jsonrpc glance_snapshot" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
jobs=${FUZZ_JOBS:-1}
if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found (scripts/deps.txt: clang, libclang-rt-14-dev)" >&2
    exit 1
fi

if [[ ! -f build-fuzz/build.ninja ]]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1;ccache" \
        "-DCMAKE_C_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1;ccache" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TESTS=OFF -DQUORVEL_FUZZ=ON >/dev/null
fi
# Each target's corpus folder (its binary lies in the build tree's folder of
# the same fuzz/ folder) and, where longer than 4096 bytes, its longest input.
declare -A corpus=(
    [http_request]=mcp/fuzz/corpus/http_request
    [jsonrpc]=mcp/fuzz/corpus/jsonrpc
    [library_snapshot]=Quorvel/fuzz/corpus/library_snapshot
    [organize_journal]=library/fuzz/corpus/organize_journal
    [glance_snapshot]=glance/fuzz/corpus/glance_snapshot
    [media_readers]=files/fuzz/corpus/media_readers
)
declare -A longest=([http_request]=20000)
# Seconds an input may take, and from which one is kept as slow.
declare -A timeout=([media_readers]=5)
declare -A slow=([media_readers]=1)
# The most one allocation may take, in MiB, where less than the memory limit:
# a few kilobytes that make a reader ask for hundreds of megabytes are a find.
declare -A malloc_limit=([media_readers]=512)
targets=(${FUZZ_TARGETS:-http_request jsonrpc library_snapshot organize_journal glance_snapshot media_readers})
for target in "${targets[@]}"; do
    if [[ -z ${corpus[$target]:-} ]]; then
        echo "no fuzz target $target" >&2
        exit 1
    fi
done

cmake --build build-fuzz -j "${JOBS:-2}" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
    work=build-fuzz/corpus/$target
    seeds=${corpus[$target]}
    mkdir -p "$work"
    max_len=${longest[$target]:-4096}
    echo "== fuzz_$target for $seconds s"
    parallel=()
    ((jobs > 1)) && parallel=(-fork="$jobs")
    binary=build-fuzz/${seeds%/corpus/*}/fuzz_$target
    if ! ASAN_OPTIONS=detect_leaks=0 "$binary" "$work" "$seeds" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout="${timeout[$target]:-30}" \
        -report_slow_units="${slow[$target]:-30}" -rss_limit_mb=2048 -malloc_limit_mb="${malloc_limit[$target]:-2048}" "${parallel[@]}" -print_final_stats=1 \
        -artifact_prefix="$seeds/" 2>&1 | tail -n 25; then
        status=1
    fi
done
exit $status
