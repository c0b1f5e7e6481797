#!/usr/bin/env bash
# CTest mcp_protocol_peers: the public MCP conformance runner and the MCP
# inspector's command line against our server (mcp_test_server), and the
# runner's client scenario against our client (mcp_client_cli), the peers
# pinned and installed into .deps/mcp-peers by scripts/fetch-mcp-peers.sh.
# The runner cannot send headers, so it talks to the test server's
# authorising proxy; the inspector sends the key itself. Exits 77 (skipped)
# without Node or the packages, so it never fails offline.
#   run-peers.sh <mcp_test_server> <peers folder> <mcp_client_cli>
set -uo pipefail

server_bin=$1
peers=$2
client_bin=$3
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
server_pids=()
cleanup() {
    for pid in "${server_pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# start_server <label> [options]: starts mcp_test_server and reads its ports
# into server_port, proxy_port and key.
start_server() {
    local label=$1 word=
    shift
    "$server_bin" "$@" >"$work/$label.ports" 2>"$work/$label.log" &
    server_pids+=($!)
    for _ in $(seq 600); do # up to a minute: the sanitized server starts slowly on a loaded machine
        read -r word server_port proxy_port key <"$work/$label.ports" 2>/dev/null
        [[ "$word" == ports ]] && return 0
        kill -0 "${server_pids[-1]}" 2>/dev/null || break # it ended without its ports
        sleep 0.1
    done
    echo "mcp_test_server $* did not start:"
    cat "$work/$label.log"
    exit 1
}

start_server fixture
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

# The real catalog: the runner's structural checks over all 35 definitions,
# and the inspector lists every tool in the catalog's order.
start_server catalog --catalog
if timeout 120 node "$conformance" server --url "http://127.0.0.1:$proxy_port/mcp" --scenario tools-list \
    >"$work/catalog-tools-list.log" 2>&1; then
    echo "conformance tools-list, real catalog: passed"
else
    echo "conformance tools-list, real catalog: FAILED"
    cat "$work/catalog-tools-list.log"
    failed=1
fi
expected="status list_adventures browse rate open handoff request_backup list_collections collection_items \
create_collection add_to_collection create_adventure list_assignments create_assignment set_assignment_status \
assign_assignment schedule_assignment add_shot_request list_assignment_templates get_assignment \
write_assignment_page update_assignment list_brands get_brand get_adventure_notes propose_drafts list_drafts \
get_draft update_draft accept_draft list_unplanned_exports create_post update_post get_post_plan skip_exports"
listed=
if timeout 120 node "$inspector" --cli "http://127.0.0.1:$server_port/mcp" --transport http --method tools/list \
    --header "Authorization: Bearer $key" >"$work/catalog-inspector.log" 2>"$work/catalog-inspector.err"; then
    listed=$(node -e 'const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
        process.stdout.write(r.tools.map((t) => t.name).join(" "))' "$work/catalog-inspector.log" 2>&1)
fi
if [[ "$listed" == "$expected" ]]; then
    echo "inspector tools/list, real catalog: passed"
else
    echo "inspector tools/list, real catalog: FAILED"
    echo "listed: $listed"
    cat "$work/catalog-inspector.log" "$work/catalog-inspector.err"
    failed=1
fi

# Our client against the runner's server: the handshake and the listing.
if timeout 120 node "$conformance" client --command "$client_bin" --scenario initialize \
    >"$work/client-initialize.log" 2>&1 && grep -q "OVERALL: PASSED" "$work/client-initialize.log"; then
    echo "conformance client initialize: passed"
else
    echo "conformance client initialize: FAILED"
    cat "$work/client-initialize.log"
    failed=1
fi
exit $failed
