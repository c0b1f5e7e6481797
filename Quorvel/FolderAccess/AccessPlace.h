#pragma once

// A folder the user is asked to grant or choose, and the stored folders of
// the library, the backup and the exports that may need such a grant.

#include "files/FirstStartPlan.h"

#include <QList>
#include <QString>

namespace quorvel {

/// A place the user is asked to grant or choose: a folder for the folder
/// steps, the preferences file for `settings`.
struct AccessPlace {
    kelvast::FirstStartPlan::Step step = kelvast::FirstStartPlan::Step::library;
    QString url;

    /// The step's raw value.
    QString id() const { return kelvast::FirstStartPlan::toString(step); }
    /// True for data, settings and exports.
    bool readsOnly() const;
    /// The sentence shown with the place.
    QString explanation() const;

    bool operator==(const AccessPlace&) const = default;
};

size_t qHash(const AccessPlace& place, size_t seed = 0);

/// The places of "libraryFolderPath", "backupFolderPath" and "exportFolder",
/// in that order, each when it is a non-empty text.
QList<AccessPlace> storedFolderPlaces();
/// In a confined run: the stored places whose folder exists and cannot be
/// read. Empty otherwise.
QList<AccessPlace> unreadableFolderPlaces();

} // namespace quorvel
