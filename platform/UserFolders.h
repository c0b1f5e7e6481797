#pragma once

// The user's own folders: the real home folder (the account's, whatever
// HOME says) and the desktop's user folders in it (xdg-user-dirs: Pictures,
// Videos, Desktop, Downloads, Documents), which stand for "this computer"
// wherever the program looks at the user's files. The one list of them.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::platform::UserFolders {

/// The home folder of the user's account entry (the home folder Qt reports
/// when the entry has none), computed once; a test may put another folder
/// in its place.
QString realHome();
/// Replaces the real home folder for tests; absent restores the account's.
void setRealHomeForTesting(std::optional<QString> home);

/// One user folder as it lies in the home folder.
struct Area {
    /// Its name in the home folder, as on disk ("Bilder", "Pictures", …).
    QString name;
    /// Its absolute path.
    QString path;

    bool operator==(const Area&) const = default;
};

/// The desktop's pictures, videos, desktop, downloads and documents folders
/// (the user-dirs.dirs entries as Qt reads them), in that order, each only
/// when it is a real folder (no link) directly inside `home` and not `home`
/// itself; a folder named twice is listed once.
QList<Area> areas(const QString& home);
/// The names of `areas(home)`.
QStringList areaNames(const QString& home);

} // namespace kelvast::platform::UserFolders
