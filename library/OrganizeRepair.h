#pragma once

// The leftovers of earlier organize runs, as cleanup actions that the
// cleanup run checks and carries out like any other: folders that moves
// have left empty, and stray copies (files in a drive's managed areas that
// are byte-identical twins of files still on this computer; the drive copy
// goes, the computer's file stays). Stateless; only reads the disk; never
// throws; safe on any thread.

#include "library/OrganizeCleanup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvast::OrganizeRepair {

/// The managed areas of a drive, in order: "Eingang", "Bibliothek", "Projekte".
const QStringList& areas();

/// Whether the first component of a drive-relative path names a managed
/// area (any case); false for a path without components.
bool isManaged(const QString& path);

/// Trash actions (junk `emptyFolders`, 0 bytes) for the emptied folders
/// and their ancestors below `drive` that are now effectively empty, are
/// no link, are neither kept (`keep`, drive-relative, any case; a folder
/// holding a kept folder is kept too) nor protected (equal to, inside or
/// containing a protected absolute path). A folder inside a chosen one is
/// not listed again. Ascending by path.
QList<OrganizeCleanup::Action> emptyFolders(const QString& drive, const QStringList& emptied, const QStringList& keep,
                                            const QStringList& protectedPaths);

/// The drive's files in its managed areas that are twins of files in the
/// computer's user folders `macAreas` below `mac`: same name (any case) and
/// size, a parent folder of the same name (a file directly in an area also
/// matches the area's German name), the same content fingerprint. Camera
/// originals, files below a folder whose name holds "preset", DaVinci
/// projects and archives, Lightroom catalogs and their backups, and
/// protected files are never stray copies. One `trashDuplicate` action per
/// drive file (the drive file goes, the first matching computer file is
/// `keep`, below `keepPlace` = `mac`), largest first, then by path.
QList<OrganizeCleanup::Action> strayCopies(const QString& drive, const QString& mac, const QStringList& macAreas,
                                           const QStringList& protectedPaths);

} // namespace kelvast::OrganizeRepair
