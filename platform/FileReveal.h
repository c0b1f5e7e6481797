#pragma once

// Shows files selected in the desktop's file manager: the file manager's
// D-Bus interface (org.freedesktop.FileManager1, ShowItems) on the session
// bus; when no file manager answers there within a second, each folder that
// holds one of the files is opened instead (xdg-open), each once. When
// none opens either, the user is told at once that no file manager answers
// (`DesktopHandoff`).

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDBusConnection;

namespace kelvast::platform {

class FileReveal {
public:
    /// How the files were shown.
    enum class Route { fileManager, folders, nothing };
    /// Opens a folder; true when it could.
    using FolderOpener = std::function<bool(const QUrl& folder)>;

    /// Shows the files (paths, relative ones taken from the current folder)
    /// selected in the file manager of the session bus. Call on the GUI
    /// thread; the future finishes on it when the files are shown.
    static QFuture<Route> showItems(const QStringList& paths);
    /// The same on a given bus (tests use a bus of their own).
    static QFuture<Route> showItems(const QStringList& paths, const QDBusConnection& bus);

    /// The "file://" addresses handed to the file manager, one per file.
    static QStringList itemUris(const QStringList& paths);
    /// The folders that hold the files, each once, in the order of the files.
    static QStringList parentFolders(const QStringList& paths);

    /// Replaces how a folder is opened (tests); an empty one restores
    /// `DesktopHandoff::open`.
    static void setFolderOpener(FolderOpener opener);
};

} // namespace kelvast::platform
