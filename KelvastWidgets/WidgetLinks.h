#pragma once

// Opening a widget's link: the program the desktop names for "brevlin:"
// links (the registered Quorvel, found by the desktop's MIME rules through
// `platform/MimeApps`), else the Quorvel program beside this one with the
// link as its argument. Always an argument list, never a shell; a link is
// only counted as opened when a program started with it.

#include "platform/DesktopApps.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace kelvast {

class WidgetLinks {
public:
    /// Starts `program` with `arguments` detached; true when it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    /// The program the desktop names for a link, if any.
    using HandlerLookup = std::function<std::optional<platform::DesktopApp>(const QUrl& url)>;

    /// With the system's launcher and the desktop's associations, and the
    /// folder of this program.
    WidgetLinks();

    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }
    void setHandlerLookup(HandlerLookup lookup) { m_handler = std::move(lookup); }
    /// The folder in which the Quorvel program is looked for.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    /// Opens `url`. Returns the German reason it could not, or an empty text.
    QString open(const QUrl& url) const;

private:
    Launcher m_launch;
    HandlerLookup m_handler;
    QString m_programFolder;
};

} // namespace kelvast
