#!/bin/sh
# Registers the desktop entry of the given Quorvel binary for the current
# user, with the application's icon, so "brevlin:" links open it, and the
# link schemes that end the sign-in of a set-up cloud provider (the binary
# names them with --callback-schemes; a name that is no plain scheme is left
# out), with its "Heute" action for the launcher's own menu. Writes
# only when something changed and stays quiet.
#
# The Exec line follows the quoting rules of desktop entries: a path of
# plain characters is written as it is (generic xdg-open reads the first
# word literally), any other path in double quotes with `"`, `` ` ``, `$`
# and `\` escaped, then the string escapes of the value (`\` → `\\`);
# a percent sign is doubled.
set -eu
binary=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
target="$apps/quorvel.desktop"
newline='
'
case "$binary" in
    *"$newline"*) echo "register-desktop: a path with a line break cannot be registered" >&2; exit 1 ;;
esac
# The Exec word of a program path, ready as a sed replacement text.
exec_replacement() {
    case "$1" in
        *[!A-Za-z0-9/._+,:@=-]*)
            quoted=$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g')
            word=$(printf '"%s"' "$quoted" | sed -e 's/\\/\\\\/g')
            ;;
        *)
            word=$1
            ;;
    esac
    word=$(printf '%s' "$word" | sed -e 's/%/%%/g')
    # The replacement text of sed needs its own escapes.
    printf '%s' "$word" | sed -e 's/[\\&|]/\\&/g'
}
replacement=$(exec_replacement "$binary")
schemes=brevlin
if [ -x "$binary" ]; then
    for scheme in $("$binary" --callback-schemes 2>/dev/null || true); do
        case "$scheme" in
            brevlin | [!A-Za-z]* | *[!A-Za-z0-9+.-]*) ;;
            *) schemes="$schemes $scheme" ;;
        esac
    done
fi
mime=""
for scheme in $schemes; do
    mime="${mime}x-scheme-handler/$scheme;"
done
wanted=$(sed -e "s|@QUORVEL_BINARY@|$replacement|" -e "s|^MimeType=.*|MimeType=$mime|" "$here/quorvel.desktop")
mkdir -p "$apps"
if [ ! -f "$target" ] || [ "$(cat "$target")" != "$wanted" ]; then
    printf '%s\n' "$wanted" > "$target.tmp"
    mv "$target.tmp" "$target"
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$apps" >/dev/null 2>&1 || true
    fi
fi
# The widget program beside the application, when it was built: its own
# menu entry "Quorvel Widgets".
widgets="$(dirname "$binary")/kelvast-widgets"
widgets_target="$apps/kelvast-widgets.desktop"
if [ -x "$widgets" ]; then
    case "$widgets" in
        *"$newline"*) echo "register-desktop: a path with a line break cannot be registered" >&2; exit 1 ;;
    esac
    widgets_wanted=$(sed -e "s|@KELVAST_WIDGETS_BINARY@|$(exec_replacement "$widgets")|" "$here/kelvast-widgets.desktop")
    if [ ! -f "$widgets_target" ] || [ "$(cat "$widgets_target")" != "$widgets_wanted" ]; then
        printf '%s\n' "$widgets_wanted" > "$widgets_target.tmp"
        mv "$widgets_target.tmp" "$widgets_target"
        if command -v update-desktop-database >/dev/null 2>&1; then
            update-desktop-database -q "$apps" >/dev/null 2>&1 || true
        fi
    fi
fi
# The application's icon, which the entry names, in the user's hicolor theme.
icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor"
icon="$icons/scalable/apps/quorvel.svg"
if [ ! -f "$icon" ] || ! cmp -s "$here/quorvel.svg" "$icon"; then
    mkdir -p "$icons/scalable/apps"
    cp "$here/quorvel.svg" "$icon.tmp"
    mv "$icon.tmp" "$icon"
    if command -v gtk-update-icon-cache >/dev/null 2>&1; then
        gtk-update-icon-cache -q -t "$icons" >/dev/null 2>&1 || true
    fi
fi
if command -v xdg-mime >/dev/null 2>&1; then
    for scheme in $schemes; do
        current=$(xdg-mime query default "x-scheme-handler/$scheme" 2>/dev/null || true)
        if [ "$current" != "quorvel.desktop" ]; then
            xdg-mime default quorvel.desktop "x-scheme-handler/$scheme" >/dev/null 2>&1 || true
        fi
    done
fi
