#pragma once

// Which names in a post's folder of edited files are new edited media: not
// hidden, not a lock or temporary file of an editing program, not already
// recorded, and a photo or video by extension. A pure decision on names.

#include <QString>
#include <QStringList>

namespace kelvast::team::EditedDetection {

/// The names of `listed` (in listing order) that are new media files, sorted
/// as the file browser sorts (case ignored, digit runs by value). Names
/// beginning with "." or "~" are skipped; `known` names match whatever their
/// letter case; a name listed twice comes back twice.
QStringList newFiles(const QStringList& listed, const QStringList& known);

} // namespace kelvast::team::EditedDetection
