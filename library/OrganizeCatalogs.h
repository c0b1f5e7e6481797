#pragma once

// Lightroom Classic catalogs as the organize assistant knows them: a ".lrcat"
// file with what lies beside it (previews folders ".lrdata", companions that
// continue the catalog's file name such as the lock ".lrcat.lock", a
// "Backups" and a settings folder). Reading a catalog folder, the open test,
// the catalog area "Lightroom/Katalog" of a drive, and the moves that bring
// each catalog into a folder of its own there. Reads the disk, never changes
// it; stateless and safe on any thread.

#include "library/OrganizeCleanup.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvast {

/// A folder that holds a Lightroom catalog, as the survey read it.
struct OrganizeCatalog {
    struct Entry {
        /// In its on-disk case.
        QString name;
        bool isDirectory = false;
        /// A file's size; for a previews folder (".lrdata") or "Backups"
        /// everything below it; 0 for other folders.
        qint64 bytes = 0;

        bool operator==(const Entry&) const = default;
    };

    /// Root of the place the catalog lies in.
    QString place;
    /// The catalog's folder relative to `place`; empty for the root itself.
    QString folder;
    /// Every entry of the folder, in plain string order of the names.
    QList<Entry> entries;

    /// The catalog names: files ending in ".lrcat" (any case) without that
    /// extension, in plain string order.
    QStringList stems() const;

    bool operator==(const OrganizeCatalog&) const = default;
};

size_t qHash(const OrganizeCatalog::Entry& entry, size_t seed = 0);
size_t qHash(const OrganizeCatalog& catalog, size_t seed = 0);

namespace OrganizeCatalogs {

/// "Lightroom/Katalog": where catalogs belong on a drive, each in a folder of its own.
QString area();

/// Whether a path relative to a drive root is the catalog area or lies in
/// it, without regard to case.
bool fits(const QString& path);

/// Reads one catalog folder: every entry, hidden ones included, links not
/// followed. A folder that cannot be listed has no entries; an entry whose
/// attributes cannot be read is a file of 0 bytes.
OrganizeCatalog read(const QString& place, const QString& folder);

/// Whether the folder holding `path` holds a catalog file.
bool hasCatalog(const QString& besidePath);

/// Whether a catalog file, or any catalog of a folder, is open in Lightroom
/// (a ".lrcat.lock" lies beside it).
bool isOpen(const QString& path);

/// The moves that bring catalogs into the catalog area of `drive`: catalogs
/// on the drive move there (`move`), catalogs on the Mac place `mac` are
/// transferred there (`transfer`), catalogs elsewhere stay. A folder that
/// holds nothing but catalogs moves whole; otherwise only the catalogs with
/// their companions and previews move. No disk access.
QList<OrganizeCleanup::Action> plan(const QList<OrganizeCatalog>& catalogs, const QString& drive,
                                    const std::optional<QString>& mac);

} // namespace OrganizeCatalogs

} // namespace kelvast
