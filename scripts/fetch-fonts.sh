#!/usr/bin/env bash
# Fetches the static weight files of the two interface fonts (Hanken Grotesk
# for text, Fragment Mono for figures) from their npm packages into
# .deps/fonts/. Idempotent: skips when the files are there. Never fails the
# build: without npm or a network it warns and the app runs on the system
# font at the same sizes.
set -uo pipefail
cd "$(dirname "$0")/.."

DEST=.deps/fonts
PACKAGES=(
  "@expo-google-fonts/hanken-grotesk@0.4.3"
  "@expo-google-fonts/fragment-mono@0.4.2"
)

have_all() {
  compgen -G "$DEST/HankenGrotesk_*.ttf" >/dev/null && compgen -G "$DEST/FragmentMono_*.ttf" >/dev/null
}

if have_all; then
  exit 0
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

if have_all; then
  echo "Fonts in $DEST"
else
  echo "warning: font files incomplete in $DEST; missing ones fall back to the system font" >&2
fi
exit 0
