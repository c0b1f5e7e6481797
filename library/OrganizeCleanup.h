#pragma once

// Small pure helpers of organizing a library that several steps share.

#include <QSet>
#include <QString>

namespace kelvast::OrganizeCleanup {

/// The item's path below `root` without a leading "/" (both made absolute
/// and cleaned first); the item's own path when it does not lie below root.
QString relativePath(const QString& item, const QString& root);

/// The lower-cased stems that belong to one recording: the stem itself;
/// for "lrv_…" also "vid_…" with "_01_" read as "_00_" and unchanged; for
/// "gl…" also "gx…" and "gh…" (proxies and their clips).
QSet<QString> stemVariants(const QString& stem);

} // namespace kelvast::OrganizeCleanup
