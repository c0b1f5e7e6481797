#!/bin/sh
# Registers the desktop entry of the given Quorvel binary for the current
# user, so "brevlin:" links open it. Writes only when something changed and
# stays quiet.
set -eu
binary=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
target="$apps/quorvel.desktop"
mkdir -p "$apps"
escaped=$(printf '%s' "$binary" | sed 's/[\\&|]/\\&/g')
wanted=$(sed "s|@QUORVEL_BINARY@|\"$escaped\"|" "$here/quorvel.desktop")
if [ ! -f "$target" ] || [ "$(cat "$target")" != "$wanted" ]; then
    printf '%s\n' "$wanted" > "$target.tmp"
    mv "$target.tmp" "$target"
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$apps" >/dev/null 2>&1 || true
    fi
fi
if command -v xdg-mime >/dev/null 2>&1; then
    current=$(xdg-mime query default x-scheme-handler/brevlin 2>/dev/null || true)
    if [ "$current" != "quorvel.desktop" ]; then
        xdg-mime default quorvel.desktop x-scheme-handler/brevlin >/dev/null 2>&1 || true
    fi
fi
