#pragma once

// Words in file and folder names that mark an edited version: a file inside
// an export folder, or a file whose own name says "edit" or "bearbeitet".

#include "core/RelativePath.h"

#include <QSet>
#include <QString>

namespace kelvast {

namespace EditedName {

/// Folder names that make every file inside them edited (15 words).
const QSet<QString>& folderWords();
/// The short list that marks a file name itself as edited (4 words).
const QSet<QString>& fileNameWords();

/// The lowercase words of a text: it is lowercased (full mapping) and split
/// at every character that is neither a letter nor a number; empty pieces
/// are dropped. A combining mark stays with the character before it.
QSet<QString> words(const QString& text);

/// True when a word of the folder name is one of `folderWords()`.
bool isEditedFolder(const QString& folderName);

/// True when one of the path's folders, after skipping the first
/// `skippingFolders` (a negative count skips none), is an edited folder, or
/// when a word of the file's stem is one of `fileNameWords()`.
bool looksEdited(const RelativePath& path, qsizetype skippingFolders);

} // namespace EditedName
} // namespace kelvast
