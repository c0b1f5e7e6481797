#pragma once

// Where the widgets sit on the desktop: "widgets.json" in the program's
// settings folder ($XDG_CONFIG_HOME/Brevlin), replaced atomically, and the
// autostart entry "kelvast-widgets.desktop" that brings the widgets back
// after login while at least one is placed. The program writes nothing
// else.

#include "KelvastWidgets/GlanceWidgets.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelvast {

struct PlacedWidget {
    GlanceWidgetKind kind = GlanceWidgetKind::backup;
    WidgetFamily family = WidgetFamily::small;
    /// The window's top left corner on the desktop.
    int x = 0;
    int y = 0;

    bool operator==(const PlacedWidget&) const = default;
};

namespace WidgetPlacement {

/// "$XDG_CONFIG_HOME/Brevlin/widgets.json".
QString file();
/// "$XDG_CONFIG_HOME/autostart/kelvast-widgets.desktop".
QString autostartFile();

/// The file's form: {"widgets":[{"family":…,"kind":…,"x":…,"y":…}, …]}.
QByteArray encode(const QList<PlacedWidget>& widgets);
/// Read tolerantly: an entry of an unknown kind is left out, a family the
/// widget does not offer becomes its first one, a missing position 0.
/// Anything that is no placement file gives no widgets.
QList<PlacedWidget> decode(const QByteArray& bytes);

/// The widgets placed in the file at `path`; none when it is missing or
/// unreadable.
QList<PlacedWidget> load(const QString& path = file());
/// Replaces the file at `path`. Returns the German reason it failed, or an
/// empty text.
QString save(const QList<PlacedWidget>& widgets, const QString& path = file());

/// The autostart entry that starts `program --background`.
QByteArray autostartEntry(const QString& program);
/// Writes the entry at `path` when `wanted`, else removes it. Returns the
/// German reason it failed, or an empty text.
QString updateAutostart(bool wanted, const QString& program, const QString& path = autostartFile());

} // namespace WidgetPlacement

} // namespace kelvast
