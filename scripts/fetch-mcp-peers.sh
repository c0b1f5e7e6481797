#!/usr/bin/env bash
# Fetches the public MCP test peers (the conformance runner and the
# inspector's command line), pinned to versions that run on Node 20, into
# .deps/mcp-peers/ for the test mcp_protocol_peers. Idempotent: skips when
# an install of these versions finished (the stamp is written only after npm
# succeeded, so an interrupted install is done again). Never fails the build:
# without npm or a network it warns, and the peer test reports itself skipped.
set -uo pipefail
cd "$(dirname "$0")/.."

DEST=.deps/mcp-peers
CONFORMANCE_VERSION=0.1.13
INSPECTOR_VERSION=1.0.5

STAMP="$DEST/installed"
WANTED="conformance $CONFORMANCE_VERSION, inspector $INSPECTOR_VERSION"

if command -v node >/dev/null 2>&1 && [[ -f "$STAMP" && "$(cat "$STAMP")" == "$WANTED" ]]; then
  exit 0
fi

if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  echo "warning: node or npm not found; the MCP peer test will be skipped" >&2
  exit 0
fi

mkdir -p "$DEST"
rm -f "$STAMP"
cat >"$DEST/package.json" <<JSON
{
  "name": "quorvel-mcp-peers",
  "private": true,
  "description": "Test peers of the MCP server, fetched by make deps; not part of the program.",
  "dependencies": {
    "@modelcontextprotocol/conformance": "$CONFORMANCE_VERSION",
    "@modelcontextprotocol/inspector": "$INSPECTOR_VERSION"
  }
}
JSON
# No install scripts are run; the test starts the two command-line tools
# directly from node_modules.
if ! (cd "$DEST" && npm install --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null); then
  echo "warning: could not fetch the MCP test peers; the MCP peer test will be skipped" >&2
  exit 0
fi
printf '%s' "$WANTED" >"$STAMP"
echo "MCP test peers in $DEST"
exit 0
