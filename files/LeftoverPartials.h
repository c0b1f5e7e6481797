#pragma once

// Cleans up after interrupted verified copies: hidden partial files
// (".<name>.<UUID>.brevlin-partial") old enough to belong to no running
// copy, and the empty file a copy may have reserved under the final name.

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kelvast::LeftoverPartials {

/// The whole name of a partial file; the one capture is the final name.
const QRegularExpression& partialNamePattern();

/// Partial files below `folder` (hidden ones included, package folders not
/// entered) whose modification date lies at least `olderThan` seconds before
/// `now`, each followed by its final file when that is an empty leftover.
/// Never throws; unreadable items are left out.
QStringList find(const QString& folder, double olderThan, const QDateTime& now);

struct Removed {
    int files = 0;
    qint64 bytes = 0;
    bool operator==(const Removed&) const = default;
};

/// Removes what `find` returned: partial files (counted with their size),
/// and final files only while they are still empty regular files. Never throws.
Removed remove(const QStringList& urls);

/// An empty regular file (not a link) at least `olderThan` seconds old
/// (any age when `olderThan` <= 0).
bool isEmptyLeftover(const QString& url, const QDateTime& now, double olderThan);

} // namespace kelvast::LeftoverPartials
