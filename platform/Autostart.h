#pragma once

// Quorvel's own login item: the XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/quorvel.desktop". Other entries of the folder
// (the widget program's "kelvast-widgets.desktop" among them) are never
// touched.

#include <QByteArray>
#include <QString>

namespace kelvast::platform::Autostart {

inline const QString entryName = QStringLiteral("quorvel.desktop");

/// "$XDG_CONFIG_HOME/autostart" (below "~/.config" when none is set).
QString folder();
/// The entry's path in `folder()`.
QString entryPath();

/// The entry for `executable`: Type=Application, Name=Quorvel, Exec with
/// the path quoted by the Desktop Entry rules, X-GNOME-Autostart-enabled=true.
QByteArray entry(const QString& executable);
/// The file at `path` reads as a desktop entry and is neither hidden
/// ("Hidden=true") nor switched off ("X-GNOME-Autostart-enabled=false").
bool isEnabled(const QString& path);
/// Writes the entry atomically (the folder made when missing). 0 or the errno.
int enable(const QString& path, const QString& executable);
/// Removes only the file at `path`; a missing file counts as removed. 0 or the errno.
int disable(const QString& path);

} // namespace kelvast::platform::Autostart
