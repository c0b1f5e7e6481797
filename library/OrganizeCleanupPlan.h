#pragma once

// The cleanup plan: every cleanup step proposed for one survey, sorted into
// the lists that the organize run carries out as separate parts, with the
// drive and the target layout it is meant for; and how it is built from a
// survey. Building reads no file and changes nothing: it works on what the
// survey found, and leaves out every step that touches a protected path.
// The run checks each step again right before it executes it.

#include "library/OrganizeCatalogs.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeDuplicates.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizeLibrary.h"
#include "library/OrganizePlace.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::OrganizeCleanup {

struct Plan {
    /// Absolute path of the drive the plan organizes; absent when the survey
    /// found no place other than this computer.
    std::optional<QString> drive;
    /// The target layout on that drive; present exactly when `drive` is.
    std::optional<OrganizeLayout> layout;
    /// Leftovers of earlier runs: stray copies, empty folders in the managed
    /// areas, moves of residue folders.
    QList<Action> repairs;
    /// Media folders copied from this computer to the drive.
    QList<Action> copies;
    /// Duplicates on this computer whose kept copy lies on another place.
    QList<Action> mac;
    /// Junk, empty folders and duplicates to the trash (outside the library).
    QList<Action> trash;
    /// Lightroom catalog moves and transfers.
    QList<Action> catalogs;
    /// Duplicates inside the library and the sorting of its own folders.
    QList<Action> library;
    /// Folder and loose-file moves into the target layout.
    QList<Action> moves;
    /// Note files for library folders that stay only in OneDrive.
    QList<Action> notes;

    /// The top-level folders the layout creates; empty without a layout.
    QStringList folders() const;
    /// The bytes of the `trash` list (not of `mac` or `library`).
    qint64 trashBytes() const;
    /// The lists joined in the order repairs, copies, mac, trash, catalogs,
    /// library, moves, notes.
    QList<Action> all() const;
    bool isEmpty() const;
    /// The moves that best show the plan, grouped by target: up to `limit`
    /// targets, shared targets first, then project and catalog targets, then
    /// the rest, each by size; every action of a chosen target comes along,
    /// so the list may be longer than `limit`.
    QList<Action> examples(qsizetype limit) const;

    bool operator==(const Plan&) const = default;
};

/// Feeds the layout as its template's raw value and its library path.
size_t qHash(const Plan& plan, size_t seed = 0);

/// The plan for a survey, with the note steps of the previous plan that
/// still hold (note steps only, none touching a protected path).
Plan plan(const OrganizeScanner::Survey& survey, OrganizeTemplate::ID templateId, const QStringList& protectedPaths,
          const std::optional<QString>& library, const QList<Action>& notes);

/// The plan from the parts of a survey; its `notes` are always empty.
/// `library` is the absolute path of the user's library folder.
Plan plan(const QList<OrganizePlace>& places, const QList<OrganizeDuplicates::Group>& duplicates,
          OrganizeTemplate::ID templateId, const QStringList& protectedPaths, const std::optional<QString>& library,
          const QList<Action>& strays, const std::optional<OrganizeLibrary::Inventory>& inventory,
          const QList<OrganizeCatalog>& catalogs);

} // namespace kelvast::OrganizeCleanup
