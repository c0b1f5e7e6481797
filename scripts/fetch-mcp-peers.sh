#!/usr/bin/env bash
# Fetches the public MCP test peers (the conformance runner and the
# inspector's command line), pinned to versions that run on Node 20, into
# .deps/mcp-peers/ for the test mcp_protocol_peers. Idempotent: skips when
# an install of these versions finished (the stamp is written only after npm
# succeeded, so an interrupted install is done again). Never fails the build:
# without npm or a network it warns, and the peer test reports itself skipped
# (CI says so in a line of its own: docs/building.md).
#
# A finished install is kept in the user's cache as well
# (${XDG_CACHE_HOME:-~/.cache}/quorvel-deps/mcp-peers-<versions>, or
# QUORVEL_DEPS_CACHE instead of the quorvel-deps folder): a tree that has one
# fills it, and another clone links .deps/mcp-peers to it instead of fetching
# again (the test only reads the peers).
set -uo pipefail
cd "$(dirname "$0")/.."

DEST=.deps/mcp-peers
CONFORMANCE_VERSION=0.1.13
INSPECTOR_VERSION=1.0.5
CACHE="${QUORVEL_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-deps}/mcp-peers-conformance-$CONFORMANCE_VERSION-inspector-$INSPECTOR_VERSION"

STAMP="$DEST/installed"
WANTED="conformance $CONFORMANCE_VERSION, inspector $INSPECTOR_VERSION"

installed() {
  [[ -f "$1/installed" && "$(cat "$1/installed")" == "$WANTED" ]]
}

# Copies this tree's finished install into the cache, unless the cache has
# one or this tree's is the cache's own.
fill_cache() {
  [[ -L "$DEST" ]] && return 0
  installed "$CACHE" && return 0
  mkdir -p "$(dirname "$CACHE")" 2>/dev/null || return 0
  local staging
  staging=$(mktemp -d "$CACHE.XXXXXX" 2>/dev/null) || return 0
  if cp -a "$DEST/." "$staging/" 2>/dev/null && installed "$staging" && { rm -rf "$CACHE"; mv "$staging" "$CACHE"; }; then
    echo "MCP test peers kept in $CACHE"
  else
    rm -rf "$staging"
  fi
  return 0
}

if ! command -v node >/dev/null 2>&1; then
  echo "warning: node not found; the MCP peer test will be skipped" >&2
  exit 0
fi

if installed "$DEST"; then
  fill_cache
  exit 0
fi

if installed "$CACHE"; then
  rm -rf "$DEST"
  mkdir -p "$(dirname "$DEST")"
  if ln -s "$CACHE" "$DEST" && installed "$DEST"; then
    echo "MCP test peers in $DEST (linked to $CACHE)"
    exit 0
  fi
  rm -f "$DEST"
fi

if ! command -v npm >/dev/null 2>&1; then
  echo "warning: npm not found; the MCP peer test will be skipped" >&2
  exit 0
fi

# A link to a cache entry that went is not installed into.
[[ -L "$DEST" ]] && rm -f "$DEST"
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
fill_cache
exit 0
