#pragma once

// Where the folders of a surveyed drive or folder belong under a layout
// template: for each folder that matters whether it already lies there,
// should move or waits for the user's decision, and a few general findings
// about the drive. Also the same proposals for one surveyed place, where the
// home folders of this computer always send their recordings to the primary
// drive. Pure: reads nothing from disk, changes nothing; safe on any thread.

#include "library/OrganizeFolder.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizePlace.h"
#include "library/OrganizeTemplate.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

/// Where one folder belongs and what to do about it.
struct OrganizeProposal {
    enum class State {
        /// Already where it belongs, or left where it is.
        fits,
        /// Should move to `target`.
        move,
        /// `target` is only a suggestion; the user decides.
        review,
    };

    /// Root of the place the folder lies on; empty from the folder planner.
    QString place;
    /// The folder's path relative to that root; "" for the root itself.
    QString source;
    /// Where the template wants the folder, relative to the same root.
    QString target;
    State state = State::fits;
    /// A short German sentence shown with the proposal.
    QString reason;

    /// `place`, "|", `source`.
    QString id() const { return place + QLatin1Char('|') + source; }

    bool operator==(const OrganizeProposal&) const = default;
};

/// The raw value: "fits", "move", "review".
QString toString(OrganizeProposal::State state);
inline size_t qHash(OrganizeProposal::State state, size_t seed = 0) noexcept
{
    return ::qHash(int(state), seed);
}
size_t qHash(const OrganizeProposal& proposal, size_t seed = 0);

/// A general observation about a surveyed drive.
struct OrganizeFinding {
    /// A short headline, starting with a count where there is one.
    QString title;
    /// One or two sentences.
    QString detail;

    bool operator==(const OrganizeFinding&) const = default;
};

size_t qHash(const OrganizeFinding& finding, size_t seed = 0);

namespace OrganizePlanner {

struct Plan {
    /// In the order of the folders given.
    QList<OrganizeProposal> proposals;
    /// Catalogs, DaVinci cache, loose files, folders without a date; each at most once.
    QList<OrganizeFinding> findings;

    bool operator==(const Plan&) const = default;
};

size_t qHash(const Plan& plan, size_t seed = 0);

/// The proposals for the folders of one drive or folder under `templateId`
/// and the findings about them. Folders holding only helper files (sidecars,
/// previews, proxies, caches) get no proposal unless they hold presets. When
/// `layout` is given, its resolved target replaces the template's (presets
/// excepted). Every proposal's place is empty.
Plan plan(const QList<OrganizeFolder>& folders, OrganizeTemplate::ID templateId,
          const std::optional<OrganizeLayout>& layout);

/// The proposals for one surveyed place, each carrying the place's root. A
/// drive or chosen folder keeps the folder planner's proposals. On this
/// computer only folders of recordings and projects are proposed, always to
/// leave: their target is the primary drive's name ("SSD" without one), "/"
/// and the planner's target, and they move unless the planner asked for a
/// decision.
QList<OrganizeProposal> proposals(const OrganizePlace& place, OrganizeTemplate::ID templateId,
                                  const std::optional<QString>& primary, const std::optional<OrganizeLayout>& layout);

} // namespace OrganizePlanner

} // namespace kelvast
