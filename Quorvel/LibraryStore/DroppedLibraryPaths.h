#pragma once

// Strings dropped onto a place that takes library recordings (a manual
// collection's sidebar row, a project row): every line names a recording
// either by its library-relative path or by a "file://" URL inside the
// library folder. Only lines that name a file of the library's current list
// are kept, in drop order; repeats stay.

#include "core/LibraryFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class LibraryStore;

/// The library-relative paths that the dropped texts name, over the
/// library store's file list and folder.
QStringList droppedLibraryPaths(const QStringList& texts, const LibraryStore& library);
/// The same over a file list and a library folder (absent: no folder chosen,
/// so URLs stay as they are and match nothing).
QStringList droppedLibraryPaths(const QStringList& texts, const QList<kelvast::LibraryFile>& files,
                                const std::optional<QString>& folder);
/// The lines of a dropped text: split at line feed, vertical tab, form
/// feed, carriage return (a CR LF pair counts once), next line, line and
/// paragraph separator; empty lines dropped.
QStringList droppedLines(const QString& text);

} // namespace quorvel
