#pragma once

// Cleans up after interrupted verified copies: the hidden partial files old
// enough to belong to no running copy, those of the copy engine
// (".<name>.<UUID>.brevlin-partial") and those of the organize copies and
// transfers (".<name>.morvane-teil"), and the partial folders an organize
// transfer of a whole folder writes into (".<name>.morvane-teil/"). A
// partial folder goes as a whole, with everything in it, once nothing in it
// changed for the given age (change times count, since the copied files
// carry their sources' dates) and the walk sees all of it; one that holds
// anything it cannot read or enter stays. Nothing else is ever removed: a file
// under a final name stays even when it is empty, since an empty recording
// is a real, verified copy too; so does an item the organize rename holds
// under its hidden temporary name (".<uuid>.morvane-teil"), which is the
// user's own file on its way to its new name.
//
// The sweep walks with `FolderWalk` (links never followed, one file system,
// "lost+found" at a file system's root left out, the one depth bound) and
// does not enter package folders. Whatever cannot be read is left alone.

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kelvast::LeftoverPartials {

/// The whole name of a partial file of the copy engine; the one capture is
/// the final name.
const QRegularExpression& partialNamePattern();

/// Whether `name` is the whole name of one of our partial files: the copy
/// engine's, or an organize copy's (not the organize rename's temporary
/// name of a user's item).
bool isPartialName(const QString& name);

/// Partial files below `folder` (hidden ones included) whose modification
/// date lies at least `olderThan` seconds before `now`: regular files whose
/// whole name is a partial name; and the organize transfers' partial
/// folders in which nothing changed for that long. Never throws; unreadable
/// items are left out.
QStringList find(const QString& folder, double olderThan, const QDateTime& now);

struct Removed {
    int files = 0;
    qint64 bytes = 0;
    bool operator==(const Removed&) const = default;
};

/// Removes those of `urls` that are partial files (a regular file, not a
/// link, under a partial name), counted with their size, and the partial
/// folders of organize transfers with what they hold (their files counted);
/// anything else is left alone. Never throws.
Removed remove(const QStringList& urls);

/// `find` and `remove` in one walk, each partial removed from the folder it
/// was found in: the start-up clean-up of a library or backup folder.
Removed sweep(const QString& folder, double olderThan, const QDateTime& now);

} // namespace kelvast::LeftoverPartials
