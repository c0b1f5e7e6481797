#pragma once

// Which program of this computer opens an address, by the desktops' own
// rules (the freedesktop MIME associations): the program that takes a type
// is the first installed one named for it under "[Default Applications]" in
// the mimeapps.list files, read in their order of precedence:
//
//   $XDG_CONFIG_HOME, then each of $XDG_CONFIG_DIRS (default /etc/xdg),
//   then "applications" below $XDG_DATA_HOME and below each of
//   $XDG_DATA_DIRS (default /usr/local/share, /usr/share),
//
// each folder's "<desktop>-mimeapps.list" (for each name of
// $XDG_CURRENT_DESKTOP, lower case) before its "mimeapps.list". Without a
// default, the first installed program associated with the type: those
// added under "[Added Associations]" and, in each applications folder, those
// whose desktop entries name the type (its "mimeinfo.cache", then the
// entries themselves when the cache names none that is installed), minus
// those removed under "[Removed Associations]" at that level or a higher
// one. A program named as a default but removed for the type at a higher
// level is passed over.
//
// The type of an address is "x-scheme-handler/<scheme>"; a local file's is
// the shared MIME database's (by name and content; a folder is
// "inode/directory"), and when nothing takes it, the types it derives from
// are asked in turn. A program counts as installed as `DesktopApps` counts
// it. Everything is read at the call, so it belongs off the GUI thread
// (the widget program, which has no other work, asks on a click).

#include "platform/DesktopApps.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kelvast::platform::MimeApps {

/// The mimeapps.list files that may exist, highest precedence first, from
/// the environment at the call.
QStringList listFiles();

/// The types that decide who opens `url`, most specific first.
QStringList typesFor(const QUrl& url);

/// The program that opens files or addresses of `type`; absent when none.
std::optional<DesktopApp> handler(const QString& type, DesktopApps& apps);

/// The program that opens `url`: the handler of its first type that has
/// one; absent when no type has one.
std::optional<DesktopApp> handlerFor(const QUrl& url, DesktopApps& apps);

} // namespace kelvast::platform::MimeApps
