#pragma once

// Where the user stands with organizing: the drive or folder that was set
// up, its layout template, the last organize run and a check newer than it.
// Also the German one-line texts of a history entry and the list of drives
// the user has organized. Pure value code: no disk access.

#include "library/OrganizeHistory.h"
#include "library/OrganizeTemplate.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kelvast {

struct OrganizeStand {
    /// Absolute path of the set-up drive or folder; absent when none was set
    /// up or the stored text is no absolute path.
    std::optional<QString> root;
    OrganizeTemplate::ID templateId = OrganizeTemplate::ID::ssd;
    std::optional<OrganizeHistory::Entry> lastRun;
    /// Only when it is newer than the last run.
    std::optional<OrganizeHistory::Entry> lastCheck;

    bool operator==(const OrganizeStand&) const = default;

    /// The stand from the stored set-up root (empty when nothing was set
    /// up), the stored template raw value and the history; absent when
    /// nothing was set up and no run happened. An unknown or missing
    /// template reads as `ssd`.
    static std::optional<OrganizeStand> make(const QString& setUpRoot, const std::optional<QString>& templateRaw,
                                             const OrganizeHistory& history);
    /// The last component of `root` ("Reise SSD" for "/Volumes/Reise SSD").
    std::optional<QString> place() const;

    /// What a run did, in steps: "3 Schritte erledigt, 1 ausgelassen",
    /// "1 Schritt erledigt", "nichts zu tun"; the entry's summary when it
    /// holds no count of done steps.
    static QString steps(const OrganizeHistory::Entry& entry);

    /// The drive list ("organizeDrives": absolute paths, one per line) with
    /// `path` added in plain text order; unchanged when `path` is absent, not
    /// absolute, or listed already.
    static QString drives(const QString& list, const std::optional<QString>& path);
};

size_t qHash(const OrganizeStand& stand, size_t seed = 0) noexcept;

} // namespace kelvast
