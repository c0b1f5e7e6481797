#!/usr/bin/env bash
# make fuzz: builds the libFuzzer targets of the MCP server with Debian's
# clang (address and undefined-behaviour checks) into build-fuzz/ and runs
# each for the given number of seconds (default 60):
#   fuzz_http_request  the HTTP request parser
#   fuzz_jsonrpc       the server core behind its key and origin checks
# Each starts from mcp/fuzz/corpus/<target>/ and keeps what it learns in
# build-fuzz/corpus/<target>/; an input that breaks an invariant or crashes
# is written to mcp/fuzz/corpus/<target>/crash-… (commit it: the normal test
# suite replays the whole corpus) and the script fails.
#   scripts/fuzz.sh [seconds]      FUZZ_JOBS=n runs n processes per target (-fork)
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
cmake --build build-fuzz -j "${JOBS:-2}" --target fuzz_http_request fuzz_jsonrpc

status=0
for target in http_request jsonrpc; do
    work=build-fuzz/corpus/$target
    mkdir -p "$work"
    max_len=4096
    [[ $target == http_request ]] && max_len=20000
    echo "== fuzz_$target for $seconds s"
    parallel=()
    ((jobs > 1)) && parallel=(-fork="$jobs")
    if ! ASAN_OPTIONS=detect_leaks=0 build-fuzz/mcp/fuzz/fuzz_$target "$work" "mcp/fuzz/corpus/$target" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -report_slow_units=30 -rss_limit_mb=2048 \
        "${parallel[@]}" -print_final_stats=1 \
        -artifact_prefix="mcp/fuzz/corpus/$target/crash-" 2>&1 | tail -n 25; then
        status=1
    fi
done
exit $status
