#!/usr/bin/env bash
# Fetches the static weight files of the two interface fonts (Hanken Grotesk
# for text, Fragment Mono for figures) from their npm packages into
# .deps/fonts/. Idempotent: skips when the files are there. Never fails the
# build: without npm or a network it warns and the app runs on the system
# font at the same sizes.
#
# The files are kept in the user's cache as well
# (${XDG_CACHE_HOME:-~/.cache}/quorvel-deps/fonts-<versions>, or
# QUORVEL_DEPS_CACHE instead of the quorvel-deps folder): a tree that has
# them fills it, and another clone takes them from there without a network
# (docs/building.md, "Fonts and test peers").
set -uo pipefail
cd "$(dirname "$0")/.."

DEST=.deps/fonts
PACKAGES=(
  "@expo-google-fonts/hanken-grotesk@0.4.3"
  "@expo-google-fonts/fragment-mono@0.4.2"
)
CACHE="${QUORVEL_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-deps}/fonts-hanken-0.4.3-fragment-0.4.2"

have_all() {
  compgen -G "$1/HankenGrotesk_*.ttf" >/dev/null && compgen -G "$1/FragmentMono_*.ttf" >/dev/null
}

# Copies the fonts of this tree into the cache, unless it has them already.
fill_cache() {
  have_all "$CACHE" && return 0
  mkdir -p "$(dirname "$CACHE")" 2>/dev/null || return 0
  local staging
  staging=$(mktemp -d "$CACHE.XXXXXX" 2>/dev/null) || return 0
  if cp -f "$DEST"/*.ttf "$staging/" 2>/dev/null && { rm -rf "$CACHE"; mv "$staging" "$CACHE"; }; then
    echo "Fonts kept in $CACHE"
  else
    rm -rf "$staging"
  fi
  return 0
}

if have_all "$DEST"; then
  fill_cache
  exit 0
fi

if have_all "$CACHE"; then
  mkdir -p "$DEST"
  if cp -f "$CACHE"/*.ttf "$DEST/" && have_all "$DEST"; then
    echo "Fonts in $DEST (from $CACHE)"
    exit 0
  fi
fi

if ! command -v npm >/dev/null 2>&1; then
  echo "warning: npm not found; Quorvel will use the system font" >&2
  exit 0
fi

mkdir -p "$DEST"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for pkg in "${PACKAGES[@]}"; do
  if ! tarball=$(cd "$work" && npm pack --silent --prefer-offline "$pkg" 2>/dev/null | tail -n1) || [[ -z "$tarball" || ! -f "$work/$tarball" ]]; then
    echo "warning: could not fetch $pkg; Quorvel will use the system font for it" >&2
    continue
  fi
  # Only the static .ttf files of the package, no scripts are run.
  tar -xzf "$work/$tarball" -C "$work" --wildcards 'package/*.ttf' 'package/*/*.ttf' 2>/dev/null \
    || tar -xzf "$work/$tarball" -C "$work" 2>/dev/null || true
  find "$work/package" -name '*.ttf' ! -iname '*italic*' -exec cp -f {} "$DEST/" \;
  rm -rf "$work/package"
done

if have_all "$DEST"; then
  echo "Fonts in $DEST"
  fill_cache
else
  echo "warning: font files incomplete in $DEST; missing ones fall back to the system font" >&2
fi
exit 0
