#pragma once

// The organize survey: one read-only walk over the places the organize
// assistant looks at (the user's home folders, connected drives, folders
// the user chose) that classifies every entry and gathers what the
// strategy and the cleanup plan work on: folder tallies, junk, empty
// folders, loose files, DaVinci Resolve projects, duplicate recordings,
// stray copies on this computer, the library inventory and the Lightroom
// catalogs. It never creates, moves, renames or deletes anything.
//
// The walk goes by descriptor (files/FolderWalk): links are never followed,
// hidden names are passed over, "lost+found" at the root of a file system
// is left out, and a folder on another file system below a walked root (a
// network share mounted inside the home folder) is never entered.

#include "library/OrganizeCatalogs.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeDuplicates.h"
#include "library/OrganizeLibrary.h"
#include "library/OrganizePlace.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

namespace kelvast {

struct OrganizeProposal;
struct OrganizeStrategy;
struct OrganizeTemplate;

class OrganizeScanner {
public:
    OrganizeScanner() = delete;

    /// The most files one survey counts.
    static constexpr qint64 limit = 400'000;
    /// The most duplicate candidates that are fingerprinted (the largest).
    static constexpr qsizetype candidateLimit = 20'000;
    /// Progress text of the duplicate phase.
    static QString checkingDuplicates();
    /// Progress text of the stray-copy phase.
    static QString checkingResidues();

    /// One place to survey.
    struct Source {
        /// The root folder: the real home folder for this computer, a drive's
        /// mount point, a chosen folder.
        QString url;
        /// Shown as the place's name.
        QString name;
        OrganizePlace::Kind kind = OrganizePlace::Kind::folder;
        /// Volume size in bytes, copied to the place.
        std::optional<qint64> capacity;
        /// Free bytes, copied to the place.
        std::optional<qint64> available;

        /// The root's absolute, cleaned path.
        QString id() const;

        bool operator==(const Source&) const = default;
    };

    /// One progress report.
    struct Progress {
        /// Files counted so far in this survey, over all sources.
        qint64 files = 0;
        /// What is being looked at: "<place> · <folder>", a place's name, or
        /// one of the two phase texts.
        QString current;

        bool operator==(const Progress&) const = default;
    };

    /// Receives the reports, on the thread that runs the survey.
    using ProgressCallback = std::function<void(const Progress&)>;

    /// The result of one survey; held in memory only.
    struct Survey {
        /// One per source, in the order of the sources.
        QList<OrganizePlace> places;
        QList<OrganizeDuplicates::Group> duplicates;
        /// Copies on this computer that the primary drive already holds.
        QList<OrganizeCleanup::Action> strays;
        /// Absent when the survey met nothing inside the library folder.
        std::optional<OrganizeLibrary::Inventory> library;
        /// One per folder that holds a Lightroom catalog.
        QList<OrganizeCatalog> catalogs;
        /// The file limit stopped the walk.
        bool truncated = false;
        /// When the survey ended.
        QDateTime finished;
    };

    /// The bounds of one survey; tests make them small.
    struct Limits {
        qint64 files = limit;
        qsizetype candidates = candidateLimit;
    };

    /// The running state of one survey.
    struct Reader {
        Reader(ProgressCallback progress, QStringList guarded, std::optional<QString> library, Limits limits);

        ProgressCallback progress;
        /// The protected paths, each cleaned.
        QStringList guarded;
        /// The library folder, cleaned.
        std::optional<QString> library;
        OrganizeLibrary::Inventory inventory;
        bool sawLibrary = false;
        /// Place root, "|", the catalog's folder relative to it.
        QSet<QString> catalogFolders;
        /// Files counted, over all sources.
        qint64 seen = 0;
        bool truncated = false;
        /// Every recording counted, without fingerprint.
        QList<OrganizeDuplicates::File> media;
        Limits limits;
    };

    /// The whole survey, blocking: callers run it on a worker thread at low
    /// priority. `progress` is called on that thread. A stop request ends
    /// the walk, the fingerprinting and the stray-copy search early; the
    /// survey of what was read is still returned. Never throws.
    static Survey survey(const QList<Source>& sources, const QStringList& protectedPaths,
                         const std::optional<QString>& library, const ProgressCallback& progress,
                         std::stop_token stop = {});
    /// The same within other bounds.
    static Survey survey(const QList<Source>& sources, const QStringList& protectedPaths,
                         const std::optional<QString>& library, const ProgressCallback& progress, std::stop_token stop,
                         Limits limits);

    /// The content fingerprint shared by the duplicate and the stray-copy
    /// search: SHA-256 over `bytes` as 8 bytes little-endian, one read of up
    /// to 64 KiB at the start and, when `bytes` is above 128 KiB, one at
    /// `bytes` − 64 KiB; the first 12 bytes of it as 24 lower-case hex
    /// digits. Absent when the file cannot be opened, a read fails or finds
    /// the end of the file.
    static std::optional<QString> fingerprint(const QString& path, qint64 bytes);

    /// The names of the DaVinci Resolve projects in the disk database below
    /// `home` (".local/share/DaVinciResolve/Resolve Disk Database/Resolve
    /// Projects/Users"), distinct, in Finder order; empty when there is none.
    static QStringList resolveProjects(const QString& home);

    /// The survey's result as a Markdown to-do list: the score, every step
    /// of the strategy, every kind of junk with its size and what to do,
    /// and per place every folder that should move or wants a decision.
    /// Ends with a line feed. Pure.
    static QString checklist(const OrganizeStrategy& strategy,
                             const QList<std::pair<OrganizePlace, QList<OrganizeProposal>>>& proposals,
                             const QList<OrganizeJunk::Category>& junk, const OrganizeTemplate& layout);
};

} // namespace kelvast
