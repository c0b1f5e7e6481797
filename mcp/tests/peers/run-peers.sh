#!/usr/bin/env bash
# CTest mcp_protocol_peers: the public MCP conformance runner and the MCP
# inspector's command line against our server (mcp_test_server), both
# pinned and installed into .deps/mcp-peers by scripts/fetch-mcp-peers.sh.
# The runner cannot send headers, so it talks to the test server's
# authorising proxy; the inspector sends the key itself. Exits 77 (skipped)
# without Node or the packages, so it never fails offline.
#   run-peers.sh <mcp_test_server> <peers folder>
set -uo pipefail

server_bin=$1
peers=$2
skip() {
    echo "skipped: $*"
    exit 77
}
command -v node >/dev/null 2>&1 || skip "node not found"
conformance="$peers/node_modules/@modelcontextprotocol/conformance/dist/index.js"
inspector="$peers/node_modules/@modelcontextprotocol/inspector/cli/build/cli.js"
[[ -f "$conformance" && -f "$inspector" ]] || skip "the MCP test peers are not installed (scripts/fetch-mcp-peers.sh)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
server_pid=
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" >"$work/ports" 2>"$work/server.log" &
server_pid=$!
word= server_port= proxy_port= key=
for _ in $(seq 100); do
    read -r word server_port proxy_port key <"$work/ports" 2>/dev/null
    [[ "$word" == ports ]] && break
    sleep 0.1
done
if [[ "$word" != ports ]]; then
    echo "mcp_test_server did not start:"
    cat "$work/server.log"
    exit 1
fi

failed=0
for scenario in server-initialize ping tools-list dns-rebinding-protection; do
    if timeout 120 node "$conformance" server --url "http://127.0.0.1:$proxy_port/mcp" --scenario "$scenario" \
        >"$work/$scenario.log" 2>&1; then
        echo "conformance $scenario: passed"
    else
        echo "conformance $scenario: FAILED"
        cat "$work/$scenario.log"
        failed=1
    fi
done

# The inspector lists the fixture tools, and no earlier tool name.
if timeout 120 node "$inspector" --cli "http://127.0.0.1:$server_port/mcp" --transport http --method tools/list \
    --header "Authorization: Bearer $key" >"$work/inspector.log" 2>&1 \
    && grep -q '"name": "suche"' "$work/inspector.log" && grep -q '"name": "kaputt"' "$work/inspector.log" \
    && grep -q '"name": "wirft"' "$work/inspector.log" && ! grep -q '"suchen"' "$work/inspector.log"; then
    echo "inspector tools/list: passed"
else
    echo "inspector tools/list: FAILED"
    cat "$work/inspector.log"
    failed=1
fi

# Without the key the inspector is refused.
if timeout 120 node "$inspector" --cli "http://127.0.0.1:$server_port/mcp" --transport http --method tools/list \
    >"$work/refused.log" 2>&1; then
    echo "inspector without key: FAILED (it was served)"
    cat "$work/refused.log"
    failed=1
else
    echo "inspector without key: refused as it should be"
fi
exit $failed
