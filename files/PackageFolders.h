#pragma once

// Folders that macOS shows as single documents ("packages"): applications,
// photo and editing libraries, bundles. A walk of a library never descends
// into them; they are recognised by their extension, case-insensitively.
// The one list for every walk in the file services.

#include <QString>

namespace kelvast::PackageFolders {

/// The extensions, lowercase and without the dot.
inline constexpr const char* kExtensions[] = {
    "app",
    "bundle",
    "framework",
    "plugin",
    "pkg",
    "mpkg",
    "rtfd",
    "fcpbundle",
    "fcpxmld",
    "photoslibrary",
    "photolibrary",
    "aplibrary",
    "migratedphotolibrary",
    "lrdata",
    "lrlibrary",
    "imovielibrary",
    "tvlibrary",
    "musiclibrary",
    "logicx",
    "dvdmedia",
};

/// True when a folder of this name is a package.
inline bool isPackage(const QString& folderName)
{
    const qsizetype dot = folderName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == folderName.size() - 1)
        return false;
    const QString extension = folderName.mid(dot + 1);
    for (const char* known : kExtensions) {
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace kelvast::PackageFolders
