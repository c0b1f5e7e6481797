#pragma once

// Camera cards that keep one recording in folders that belong together:
// package folders (names ending in ".RDM" or ".RDC") and the clip-folder layout
// "CONTENTS/CLIPS…/<clip>/…". For a card file this names the outermost such
// folder (the package root) and the innermost one (the clip folder).

#include "core/RelativePath.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct CardPackage {
    CardPackage() = delete;

    /// Lowercase extensions of package folders: "rdm", "rdc".
    static const QSet<QString>& extensions();

    /// The name has an extension (after its last "." that is not the first
    /// character) that is, lowercased, one of `extensions()`.
    static bool isPackageName(const QString& name);

    /// For the folders of a path (all components but the last): 2 when
    /// there are more than two, the first is "CONTENTS" and the second
    /// begins with "CLIPS" (both in any case); the third folder is then the
    /// clip folder.
    static std::optional<int> clipFolderIndex(const QStringList& folders);

    /// The outermost package folder of a file's path: the first folder that
    /// is a package name, else the clip folder of the clip layout.
    static std::optional<RelativePath> root(const RelativePath& path);
    /// The innermost package folder: the last folder that is a package name,
    /// else the clip folder of the clip layout.
    static std::optional<RelativePath> clip(const RelativePath& path);
};

} // namespace kelvast
