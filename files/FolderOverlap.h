#pragma once

// Whether two folders lie inside one another, so that for instance an
// export folder inside the library (or one containing it) can be refused.
// Symbolic links are resolved first: a link pointing into a folder lies
// inside it.

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::FolderOverlap {

/// True when one folder lies inside the other or both are the same.
bool overlaps(const QString& a, const QString& b);

/// The first folder of `folders` that overlaps `folder`; absent when none
/// does or the list is empty.
std::optional<QString> firstConflict(const QString& folder, const QStringList& folders);

/// The components of a folder after standardising it, resolving the
/// symbolic links of its existing part and standardising again; the first
/// component of an absolute path is "/".
QStringList canonicalComponents(const QString& folder);

} // namespace kelvast::FolderOverlap
