#pragma once

// How far an adventure has come through its stages, and the stage trail the
// window draws for it (adventure page, sidebar groups, recent adventures).

#include "core/Trail.h"
#include "core/UsageMode.h"
#include "workflow/WorkflowStage.h"

#include <QHashFunctions>
#include <QList>

#include <optional>
#include <set>

namespace kelvast {

struct StageSummary {
    /// One planned publication of the adventure (one of its assignments).
    struct Post {
        /// The publication has its items.
        bool hasItems = false;
        /// It has been handed over for editing.
        bool handedOver = false;
        bool posted = false;

        bool operator==(const Post&) const = default;
    };

    /// The stages that count as finished.
    std::set<WorkflowStage> done;
    /// The stage to work on now.
    WorkflowStage current = WorkflowStage::secure;
    /// The recordings of the adventure.
    qint64 files = 0;
    /// How many of them have an effective rating (carried only; it does not
    /// decide the select stage).
    qint64 ratedFiles = 0;

    bool operator==(const StageSummary&) const = default;

    /// The summary of an adventure with `files` recordings, of which
    /// `securedFiles` exist in at least two places (absent while the copies
    /// have not been compared), `ratedFiles` are rated, and one post per
    /// assignment.
    ///   - secure is done once the secured count is known and reaches the
    ///     number of files (an empty adventure with known copies counts);
    ///   - select is done when there are posts and each has its items; then
    ///     handoff when each is handed over, and publish when each is posted
    ///     (independently of handoff);
    ///   - `current` is the first open stage in order, publish when all are done.
    static StageSummary of(qint64 files, std::optional<qint64> securedFiles, qint64 ratedFiles,
                           const QList<Post>& posts);

    /// The stage trail for the profile: one mark per stage the profile shows,
    /// titled as the profile calls it; done when the stage is done, `single`
    /// for an open secure stage while at least one recording exists in only
    /// one place, otherwise open. The summit is the profile's summit word.
    Trail trail(std::optional<qint64> singleCopies, const ModeProfile& profile) const;
    /// The same with the profile of working alone (`UsageMode::solo`).
    Trail trail(std::optional<qint64> singleCopies) const;
};

size_t qHash(const StageSummary::Post& post, size_t seed = 0) noexcept;
size_t qHash(const StageSummary& summary, size_t seed = 0) noexcept;

} // namespace kelvast
