#pragma once

// The organize strategy: what the survey of the places suggests doing, step
// by step, with its score. It is recomputed from the survey whenever the
// caller needs it (never stored); building it reads no disk and changes
// nothing, so it is safe on any thread.

#include "library/OrganizeCatalogs.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeDuplicates.h"
#include "library/OrganizeFolder.h"
#include "library/OrganizeLibrary.h"
#include "library/OrganizeTemplate.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct OrganizePlace;

namespace OrganizeCleanup {
struct Plan;
}

struct OrganizeStrategy {
    /// A kind of material whose spread over the places is shown.
    enum class Content { photos, videos, projects, catalogs };

    /// One place's share of one content.
    struct Location {
        /// The place's root path.
        QString place;
        /// The name shown.
        QString placeName;
        /// Files of the content there.
        int count = 0;
        qint64 bytes = 0;
        /// How many different top-level folders they lie in.
        int folders = 0;
        bool operator==(const Location&) const = default;
    };

    /// How one content is spread over the places.
    struct Spread {
        Content content = Content::photos;
        /// Larger count first; equal counts by name.
        QList<Location> locations;
        bool isScattered = false;
        /// Empty when the content is not scattered.
        QString note;
        QString id() const;
        int count() const;
        qint64 bytes() const;
        bool operator==(const Spread&) const = default;
    };

    /// Where one kind of material belongs under the chosen template.
    struct Target {
        /// Absent for the two fixed rows.
        std::optional<Content> content;
        QString title;
        /// Shown as is.
        QString path;
        /// One sentence of reason.
        QString why;
        const QString& id() const { return title; }
        bool operator==(const Target&) const = default;
    };

    /// One entry of the to-do list.
    struct Step {
        enum class Kind {
            backupProjects,
            repair,
            offload,
            junk,
            duplicates,
            consolidate,
            structure,
            sort,
            library,
            catalogs,
            habit,
        };

        /// One affected folder or file.
        struct Item {
            /// Root of the place it lies on, or empty.
            QString place;
            /// Relative to that place.
            QString path;
            /// Where it goes; absent when it does not move.
            std::optional<QString> target;
            qint64 bytes = 0;
            QString id() const { return place + QLatin1Char('|') + path; }
            bool operator==(const Item&) const = default;
        };

        Kind kind = Kind::habit;
        QString title;
        QString detail;
        std::optional<qint64> bytes;
        std::optional<int> count;
        QList<Item> items;

        /// The kind's raw value; for `consolidate` followed by "|" and the
        /// title, so that several of them can stand side by side.
        QString id() const;
        /// Whether the cleanup plan leaves this step to the user: the
        /// advice always; the structure step when the plan creates no
        /// folders; the library and catalog steps when their list is empty;
        /// every other step unless an action of the plan covers one of its
        /// items (same place, and one path equal to or inside the other).
        bool isByHand(const OrganizeCleanup::Plan& plan) const;
        bool operator==(const Step&) const = default;
    };

    /// 0 to 100.
    int score = 100;
    /// "Sauber.", "Fast sauber.", "Da geht was." or "Zeit zum Aufräumen.".
    QString headline;
    /// Name of the primary place.
    std::optional<QString> primary;
    /// Root of the primary place.
    std::optional<QString> primaryID;
    /// Photos, videos, projects, catalogs.
    QList<Spread> spread;
    /// Four template rows and two fixed rows.
    QList<Target> targets;
    /// The advice last.
    QList<Step> steps;
    OrganizeTemplate::ID recommended = OrganizeTemplate::ID::ssd;
    /// The bytes of all junk categories.
    qint64 junkBytes = 0;

    bool operator==(const OrganizeStrategy&) const = default;

    /// The score and headline for the weighted cleanliness `raw` (0 to 1):
    /// 100 and "Sauber." when only the advice is left; otherwise raw × 100
    /// rounded (halves away from zero) picks the headline, and the score is
    /// that value but at most 99.
    struct Rating {
        int score = 100;
        QString headline;
        bool operator==(const Rating&) const = default;
    };
    static Rating rate(double raw, bool onlyAdvice);

    /// The strategy for one survey. `library` is the absolute path of the
    /// library folder; `strays` are the survey's leftover copies of earlier
    /// runs. Never fails.
    static OrganizeStrategy make(const QList<OrganizePlace>& places, const QList<OrganizeDuplicates::Group>& duplicates,
                                 OrganizeTemplate::ID templateId, const QStringList& protectedPaths,
                                 const std::optional<QString>& library, const QList<OrganizeCleanup::Action>& strays,
                                 const std::optional<OrganizeLibrary::Inventory>& inventory,
                                 const QList<OrganizeCatalog>& catalogs);

    /// The place everything is organized towards: among the drives (or,
    /// without a drive, the chosen folders; never this computer) the one
    /// holding the most bytes of photos, raw photos and videos; among equal
    /// totals the one whose name comes first in plain string order. Null
    /// when there is no candidate; else a pointer into `places`.
    static const OrganizePlace* primaryPlace(const QList<OrganizePlace>& places);

    /// Whether the folder `path` of the place `place` is a protected path or
    /// lies below one: the joined path and each protected path made absolute
    /// and cleaned ("." and ".." removed, links not resolved) and compared
    /// as whole components. Pure; reads nothing from disk.
    static bool isGuarded(const QString& place, const QString& path, const QStringList& protectedPaths);

    /// A folder of presets: "preset" in its path (any case), or sidecars
    /// without raw files outnumbering its photos.
    static bool isPresets(const OrganizeFolder& folder);
    /// A folder of recordings: not presets, and at least one photo, raw
    /// photo or video.
    static bool isRecording(const OrganizeFolder& folder);
};

/// The raw values: the case names.
QString toString(OrganizeStrategy::Content content);
QString toString(OrganizeStrategy::Step::Kind kind);

namespace organizestrategy {
/// Exactly the raw values; absent for any other text.
std::optional<OrganizeStrategy::Content> contentFromString(const QString& rawValue);
std::optional<OrganizeStrategy::Step::Kind> stepKindFromString(const QString& rawValue);
/// Every content in order: photos, videos, projects, catalogs.
const QList<OrganizeStrategy::Content>& allContents();
/// "Fotos", "Videos", "DaVinci-Projekte", "Lightroom-Kataloge".
QString title(OrganizeStrategy::Content content);
} // namespace organizestrategy

inline size_t qHash(OrganizeStrategy::Content content, size_t seed = 0) noexcept
{
    return ::qHash(int(content), seed);
}
inline size_t qHash(OrganizeStrategy::Step::Kind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}
size_t qHash(const OrganizeStrategy::Location& location, size_t seed = 0);
size_t qHash(const OrganizeStrategy::Spread& spread, size_t seed = 0);
size_t qHash(const OrganizeStrategy::Target& target, size_t seed = 0);
size_t qHash(const OrganizeStrategy::Step::Item& item, size_t seed = 0);
size_t qHash(const OrganizeStrategy::Step& step, size_t seed = 0);
size_t qHash(const OrganizeStrategy& strategy, size_t seed = 0);

} // namespace kelvast
