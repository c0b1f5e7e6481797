#pragma once

// The checks for the library paths that assignments keep (material, the
// adventure folder): text from a file or a caller becomes a path only in
// its strict normal form, and a path reaches the disk only inside its
// folder.

#include "core/RelativePath.h"

#include <QString>

#include <optional>

namespace kelvast::tasks::AssignmentPaths {

/// The strict relative path of a text (no control or format characters, no
/// leading "/", no "..", at least one component); absent otherwise.
std::optional<RelativePath> relative(const QString& text);
/// The normal text of that path: adventure ids are library-relative folder
/// paths.
std::optional<QString> adventureID(const QString& text);
/// Whether the text is one plain file name.
bool isFileName(const QString& text);
/// The absolute path of `path` inside the folder `folder` (ending in "/"
/// when the path names a folder); absent when it would lie outside.
std::optional<QString> url(const RelativePath& path, const QString& folder);

} // namespace kelvast::tasks::AssignmentPaths
